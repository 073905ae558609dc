// Memory that runs out inside a kit call: the call reports failure as the
// documented call does (B_NO_MEMORY, a null bitmap, an unusable entry) and
// nothing is thrown out of the kits. A BeOS program makes calls of the
// kernel, support, application, storage, translation, game-sound and
// interface kits in a child, once with the Nth allocation failing for each N.

#include <Alert.h>
#include <Application.h>
#include <BeKitsControl.h>
#include <Bitmap.h>
#include <DirectWindow.h>
#include <Directory.h>
#include <Entry.h>
#include <List.h>
#include <Locker.h>
#include <OS.h>
#include <Path.h>
#include <StreamingGameSound.h>
#include <TranslationUtils.h>
#include <View.h>
#include <VolumeRoster.h>
#include <WindowScreen.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "support/AllocationSweep.h"
#include "support/ChildProcess.h"
#include "support/FailingAlloc.h"
#include "support/TempDir.h"

namespace {

// The kits' allocations, and the C++ library's on their behalf; not
// gdk-pixbuf's or alsa-lib's, whose failures are their own affair.
bool Kits(const Dl_info& caller) {
    const char* name = caller.dli_fname ? caller.dli_fname : "";
    return std::strstr(name, "libbekits") || std::strstr(name, "libstdc++");
}

long failAt = 0;
std::string root;
const char* step = ""; // the call under way, for the report

int32 Twice(void* value) {
    return 2 * int32(reinterpret_cast<intptr_t>(value));
}

void Hook(void* cookie, void*, size_t, BStreamingGameSound*) {
    release_sem(sem_id(reinterpret_cast<intptr_t>(cookie)));
}

int Steps() {
    if (bekits_enter_root(root.c_str()) != B_OK)
        return 3;
    bekits_set_sound_capture((root + "/out.wav").c_str());
    bekits_alert_choose(0);
    // The window server, another program on BeOS, is up before the sweep.
    bekits_set_desktop_mode(320, 240, 32);
    std::printf("start\n");
    nuv_test::FailAllocation(failAt, Kits);

    step = "BApplication";
    auto* app = new (std::nothrow) BApplication("application/x-vnd.test");
    if (app != nullptr) {
        app_info info;
        step = "GetAppInfo";
        app->GetAppInfo(&info);
        step = "PostMessage";
        app->PostMessage(B_QUIT_REQUESTED);
    }

    step = "semaphores";
    sem_id sem = create_sem(0, "a semaphore with a name");
    release_sem(sem);
    acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000);
    step = "threads";
    thread_id thread = spawn_thread(Twice, "a thread with a long name", B_NORMAL_PRIORITY,
                                    reinterpret_cast<void*>(21));
    if (resume_thread(thread) == B_OK) {
        status_t result;
        wait_for_thread(thread, &result);
    }
    step = "BList";
    BList list(2);
    for (intptr_t i = 1; i <= 40; ++i)
        list.AddItem(reinterpret_cast<void*>(i));
    step = "BLocker";
    BLocker locker("a locker");
    locker.Lock();
    locker.Unlock();

    step = "mount";
    bekits_mount_volume("GAMECD", "/GAMECD");
    step = "BPath";
    BPath path("/boot/home/../apps/./Game");
    step = "BEntry";
    BEntry entry("/boot/apps", false);
    entry.GetPath(&path);
    char name[B_FILE_NAME_LENGTH];
    entry.GetName(name);
    step = "volumes";
    BVolumeRoster roster;
    BVolume volume;
    while (roster.GetNextVolume(&volume) == B_OK) {
        BDirectory directory;
        volume.GetName(name);
        if (volume.GetRootDirectory(&directory) == B_OK && directory.GetEntry(&entry) == B_OK)
            entry.GetPath(&path);
    }
    step = "GetBitmap";
    delete BTranslationUtils::GetBitmap("/boot/pic.bmp");

    step = "game sound";
    gs_audio_format format = {44100.0f, 2, gs_audio_format::B_GS_S16,
                              gs_audio_format::B_GS_LITTLE_ENDIAN, 0};
    auto* sound = new (std::nothrow) BStreamingGameSound(64, &format, 2);
    if (sound != nullptr &&
        sound->SetStreamHook(Hook, reinterpret_cast<void*>(intptr_t(sem))) == B_OK &&
        sound->StartPlaying() == B_OK) {
        acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 2000000);
        sound->StopPlaying();
    }
    delete sound;
    delete_sem(sem);

    step = "BDirectWindow";
    auto* window = new (std::nothrow) BDirectWindow(BRect(10, 10, 109, 89), "window",
                                                    B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
    if (window != nullptr) {
        auto* view = new (std::nothrow) BView(BRect(0, 0, 99, 79), "view", 0, 0);
        if (view != nullptr)
            window->AddChild(view);
        if (view != nullptr && view->Window() == nullptr)
            delete view;
        window->Show();
        window->Lock();
        window->MoveTo(20, 20);
        window->ResizeTo(120, 90);
        window->SetTitle("moved");
        window->Unlock();
        window->Sync();
        window->Lock();
        window->Quit();
    }
    step = "BWindowScreen";
    status_t error;
    auto* screen = new (std::nothrow) BWindowScreen("screen", B_8_BIT_640x480, &error);
    if (screen != nullptr) {
        screen->Show();
        screen->Sync();
        screen->Lock();
        screen->Quit();
    }

    step = "BAlert";
    auto* alert = new (std::nothrow) BAlert("", "out of memory?", "OK");
    if (alert != nullptr)
        alert->Go();
    step = "~BApplication";
    delete app;

    return nuv_test::SweepDone();
}

// An exception out of the kits shows as status 9.
int Program() {
    try {
        return Steps();
    } catch (...) {
        std::printf("thrown out of the kits in %s\n", step);
        return 9;
    }
}

TEST(KitsNoMemory, EveryCallSurvivesAnyFailedAllocation) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    nuv_test::TempDir dir;
    root = dir.path();
    {
        // A 2x1 BMP the translation service reads.
        mkdir((dir / "boot").c_str(), 0777);
        const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0,  0, 40, 0,
                                     0,   0,   2,  0, 0, 0, 1, 0, 0, 0, 1,  0, 24, 0, 0,  0,
                                     0,   0,   8,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0,  0, 0,  0,
                                     0,   0,   0,  0, 0, 0, 1, 2, 3, 4, 5,  6, 0,  0};
        std::ofstream(dir / "boot/pic.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }
    nuv_test::SweepAllocations(failAt, Program);
}

// As without its thread, a program whose window server has no memory to
// start cannot go on: it ends with a line.
TEST(KitsNoMemory, AWindowServerWithoutMemoryEndsTheProgramWithALine) {
    if (!nuv_test::kAllocationFailures)
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    auto child = nuv_test::RunInChild([] {
        nuv_test::FailAllocation(1, Kits);
        bekits_set_desktop_mode(320, 240, 32);
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.err, "bekits: the window server has no memory to start\n");
}

} // namespace
