// The application calls of the Photon layer as a Photon program uses them:
// the control record of PhReattach, the library lock of PtEnter/PtLeave,
// the input chain of PtAppAddInput and the results of MsgSend. Each case
// runs in a child: PtAppInit there makes its first thread the Photon
// thread, which runs the loop while a second thread plays the program.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <Pt.h>
#include <photon/Control.h>
#include <sys/neutrino.h>

#include "support/ChildProcess.h"

namespace {

// setup runs on the Photon thread between PtAppInit and PtMainLoop;
// program on a thread named "program" while the loop runs.
nuv_test::ChildResult RunPhoton(const std::function<void()>& setup,
                                const std::function<void()>& program) {
    return nuv_test::RunInChild([&] {
        pthread_setname_np(pthread_self(), "photon");
        PtAppContext_t app = nullptr;
        int argc = 0;
        if (PtAppInit(&app, &argc, nullptr, 0, nullptr) == nullptr)
            return 3;
        setup();
        std::thread user([&] {
            pthread_setname_np(pthread_self(), "program");
            program();
            std::fflush(stdout);
            PhCtlQuitLoop();
        });
        PtMainLoop();
        user.join();
        return 0;
    });
}

int Replier(void*, int rcvid, void* message, size_t) {
    const int word = *static_cast<int*>(message) + 1;
    MsgReply(rcvid, 0, &word, sizeof word);
    return Pt_HALT;
}

// Sends word and prints the reply, or -1 and the error.
void Send(int coid, int word) {
    int reply = 0;
    const int status = MsgSend(coid, &word, sizeof word, &reply, sizeof reply);
    if (status == -1)
        std::printf("-1 %s\n", errno == ENOSYS    ? "ENOSYS"
                               : errno == EDEADLK ? "EDEADLK"
                               : errno == EBADF   ? "EBADF"
                                                  : "other");
    else
        std::printf("%d\n", reply);
}

TEST(PhotonAttach, ReattachYieldsTheControlRecordOfTheProcessChannel) {
    auto child = nuv_test::RunInChild([] {
        std::printf("before init %s\n", PhReattach(nullptr) ? "record" : "null");
        int argc = 0;
        PtAppInit(nullptr, &argc, nullptr, 0, nullptr);
        PtAppAddInput(nullptr, getpid(), Replier, nullptr);
        std::thread user([] {
            struct _Ph_ctrl* ctrl = PhReattach(nullptr);
            struct _Ph_ctrl other = {ctrl->coid, ctrl->chid};
            std::printf("again %d, other %s\n", PhReattach(ctrl) == ctrl,
                        PhReattach(&other) ? "record" : "null");
            Send(ctrl->coid, 41);
            Send(ctrl->coid + 1, 41); // not a connection
            PhCtlQuitLoop();
        });
        PtMainLoop();
        user.join();
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "before init null\nagain 1, other null\n42\n-1 EBADF\n");
    EXPECT_EQ(child.err, "");
}

TEST(PhotonThreads, ACallOutsideTheLibraryFailsWithALine) {
    auto child =
        RunPhoton([] {},
                  [] {
                      const PtArg_t title = {Pt_ARG_WINDOW_TITLE, reinterpret_cast<long>("t"), 0};
                      std::printf("outside %s",
                                  PtCreateWidget(PtWindow, nullptr, 1, &title) ? "widget" : "null");
                      const PgColor_t colours[1] = {0};
                      std::printf(" %d\n", PgSetPalette(colours, 0, 0, 1, 0, 0));
                      std::printf("enter %d", PtEnter(0));
                      PtWidget_t* w = PtCreateWidget(PtWindow, nullptr, 1, &title);
                      std::printf(" %s again %s", w ? "widget" : "null",
                                  PtEnter(0) == -EDEADLK ? "EDEADLK" : "?");
                      std::printf(" leave %d", PtLeave(0));
                      std::printf(" again %s\n", PtLeave(0) == -EPERM ? "EPERM" : "?");
                  });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "outside null -1\nenter 0 widget again EDEADLK leave 0 again EPERM\n");
    EXPECT_EQ(child.err.find("Photon: PtCreateWidget on thread \"program\""), 0u) << child.err;
    EXPECT_NE(child.err.find("Photon: PgSetPalette on thread \"program\""), std::string::npos)
        << child.err;
    EXPECT_NE(child.err.find("Photon: PtLeave on thread \"program\""), std::string::npos)
        << child.err;
}

// While the loop serves an item it holds the library: PtEnter returns only
// once the item is done.
TEST(PhotonThreads, EnterWaitsWhileTheLoopServesAnItem) {
    auto child = RunPhoton([] {},
                           [] {
                               static std::mutex lock;
                               static std::condition_variable changed;
                               static bool started = false, entering = false;
                               static std::atomic<bool> done{false};
                               PhCtlPost(
                                   [](void*) {
                                       std::unique_lock<std::mutex> hold(lock);
                                       started = true;
                                       changed.notify_all();
                                       changed.wait(hold, [] { return entering; });
                                       hold.unlock();
                                       for (int i = 0; i < 1000; ++i)
                                           std::this_thread::yield();
                                       done = true;
                                   },
                                   nullptr);
                               {
                                   std::unique_lock<std::mutex> hold(lock);
                                   changed.wait(hold, [] { return started; });
                                   entering = true;
                                   changed.notify_all();
                               }
                               PtEnter(0);
                               std::printf("entered after the item: %d\n", done.load());
                               PtLeave(0);
                           });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "entered after the item: 1\n");
}

// A send that only the sender's own loop could serve would wait for ever.
TEST(PhotonThreads, ASendThatWouldWaitForItselfFailsWithALine) {
    static int coid = 0;
    auto child = RunPhoton(
        [] {
            PtAppAddInput(nullptr, getpid(), Replier, nullptr);
            coid = PhReattach(nullptr)->coid;
            std::printf("photon thread ");
            Send(coid, 1);
        },
        [] {
            PtEnter(0);
            std::printf("inside PtEnter ");
            Send(coid, 2);
            PtLeave(0);
            std::printf("outside ");
            Send(coid, 3);
        });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "photon thread -1 EDEADLK\ninside PtEnter -1 EDEADLK\noutside 4\n");
    EXPECT_EQ(child.err.find("Photon: MsgSend on thread \"photon\""), 0u) << child.err;
    EXPECT_NE(child.err.find("Photon: MsgSend on thread \"program\""), std::string::npos)
        << child.err;
}

// What each handler of the chain does with message n: 'c' passes it on,
// a number replies that and halts, 'e' replies n * 10 and leaves the chain,
// 'k' keeps it for a later reply.
const char* const kPlan[][3] = {
    /* A (pid), B (pid), C (pid 0) */
    {"c", "11", "c"}, {"c", "e", "c"}, {"c", "e", "33"}, {"c", "e", "c"}, {"k", "e", "c"},
};
int keptRcvid = 0;

int Step(const char* name, int column, int rcvid, void* message) {
    const int n = *static_cast<int*>(message);
    const char* what = kPlan[n][column];
    std::printf("%s ", name);
    if (what[0] == 'c')
        return Pt_CONTINUE;
    if (what[0] == 'k') {
        keptRcvid = rcvid;
        // Answered by a later item of the loop.
        PhCtlPost(
            [](void*) {
                const int word = 55;
                MsgReply(keptRcvid, 0, &word, sizeof word);
            },
            nullptr);
        return Pt_HALT;
    }
    const int word = what[0] == 'e' ? n * 10 : std::atoi(what);
    MsgReply(rcvid, 0, &word, sizeof word);
    return what[0] == 'e' ? Pt_END : Pt_HALT;
}

TEST(PhotonInput, TheChainFollowsWhatEachHandlerReturns) {
    auto child = RunPhoton(
        [] {
            PtAppAddInput(
                nullptr, getpid(),
                [](void*, int rcvid, void* m, size_t) { return Step("A", 0, rcvid, m); }, nullptr);
            PtAppAddInput(
                nullptr, 0,
                [](void*, int rcvid, void* m, size_t) { return Step("C", 2, rcvid, m); }, nullptr);
            PtAppAddInput(
                nullptr, getpid(),
                [](void*, int rcvid, void* m, size_t) { return Step("B", 1, rcvid, m); }, nullptr);
        },
        [] {
            const int coid = PhReattach(nullptr)->coid;
            for (int n = 0; n < 5; ++n) {
                int reply = 0;
                const int status = MsgSend(coid, &n, sizeof n, &reply, sizeof reply);
                std::printf("-> %d %s\n", status == -1 ? -1 : reply,
                            status == -1 && errno == ENOSYS ? "ENOSYS" : "");
            }
        });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    EXPECT_EQ(child.out, "A B -> 11 \n"
                         "A B -> 10 \n"
                         "A C -> 33 \n"
                         "A C -> -1 ENOSYS\n"
                         "A -> 55 \n");
}

} // namespace
