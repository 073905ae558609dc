// The screen record and the screen API on a real X server.

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "display/DisplayTest.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "support/ChildProcess.h"
#include "support/FailingAlloc.h"

using namespace nuv_test;

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

// A window property's bytes, and its type.
std::string Property(Display* d, Window w, const char* name, Atom* type) {
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    *type = None;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, type,
                           &format, &items, &left, &data) != Success ||
        !data)
        return "";
    std::string bytes(reinterpret_cast<char*>(data),
                      items * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
    return bytes;
}

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(server.display, nullptr);
        SetAllHooks(nullptr, nullptr, nullptr, nullptr);
        created = CreateScreen(kWidth, kHeight);
    }
    void TearDown() override {
        if (Nuv_Screen) {
            Nuv_ScreenClose();
        }
    }
    XvfbServer server{{"-screen", "0", "640x480x24"}};
    UnpacedFlips unpaced;
    std::string created;
};

TEST_F(ScreenTest, CreateFillsTheRecord) {
    Nuv_ScreenDesc* s = Nuv_Screen;
    EXPECT_EQ(s->width, kWidth);
    EXPECT_EQ(s->height, kHeight);
    EXPECT_EQ(s->pitch, kWidth);
    EXPECT_EQ(s->depth, 8);
    EXPECT_NE(s->buffer, nullptr);
    EXPECT_EQ(s->scale, 1);
    EXPECT_EQ(s->d_scale, 1);
    EXPECT_EQ(s->region->CountRects(), 0);
    EXPECT_EQ(s->clipregion, nullptr);
    EXPECT_EQ(s->title, nullptr);
    EXPECT_EQ(s->locked, 0);
    EXPECT_NE(s->backend, nullptr);
    EXPECT_EQ(created, "d_depth=32\n");
}

TEST_F(ScreenTest, BackBufferDescIsTheRecordHead) {
    Nuv_BackBufferDesc desc;
    ASSERT_TRUE(Nuv_ScreenGetBackBuffer(&desc));
    EXPECT_EQ(Nuv_Screen->locked, 1);
    EXPECT_EQ(std::memcmp(&desc, Nuv_Screen, sizeof desc), 0);
    Nuv_ScreenReleaseBackBuffer();
    EXPECT_EQ(Nuv_Screen->locked, 0);
}

TEST_F(ScreenTest, MinusOneMarksTheWholeBackBuffer) {
    Nuv_ScreenAddModifiedRect(-1, 5, 6, 7);
    Nuv_ScreenAddModifiedRect(3, 4, 2, 1);
    Nuv_Region* region = Nuv_Screen->region;
    ASSERT_EQ(region->CountRects(), 2);
    const Nuv_RectStruct* whole = region->RectAt(0);
    EXPECT_EQ(whole->left, 0);
    EXPECT_EQ(whole->top, 0);
    EXPECT_EQ(whole->right, kWidth);
    EXPECT_EQ(whole->bottom, kHeight);
    const Nuv_RectStruct* asGiven = region->RectAt(1);
    EXPECT_EQ(asGiven->left, 3);
    EXPECT_EQ(asGiven->top, 4);
    EXPECT_EQ(asGiven->right, 2);
    EXPECT_EQ(asGiven->bottom, 1);
}

TEST_F(ScreenTest, ColorListFillsTheTables) {
    struct Case {
        Nuv_ColorEntry colour;
        uint32_t pal32;
        uint16_t pal16, pal15;
    };
    // Components outside 0-255 are taken as the nearest end.
    const Case cases[] = {{{255, 255, 255}, 0xFFFFFF, 0xFFFF, 0x7FFF},
                          {{8, 4, 8}, 0x080408, 0x0821, 0x0401},
                          {{300, -5, 128}, 0xFF0080, 0xF810, 0x7C10},
                          {{-1, 256, 1000}, 0x00FFFF, 0x07FF, 0x03FF}};
    const int32_t first = 10, count = 4;
    std::vector<Nuv_ColorEntry> colours;
    for (const Case& c : cases) {
        colours.push_back(c.colour);
    }
    Nuv_ScreenSetColorList(colours.data(), first, count, 0);
    const Nuv_ScreenDesc* s = Nuv_Screen;
    for (int32_t i = 0; i < count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->pal32[first + i], cases[i].pal32);
        EXPECT_EQ(s->pal16[first + i], cases[i].pal16);
        EXPECT_EQ(s->pal15[first + i], cases[i].pal15);
        // A 32-bit display has no use for pal8.
        EXPECT_EQ(s->pal8[first + i], 0);
    }
    EXPECT_EQ(s->pal32[first - 1], 0u);
    EXPECT_EQ(s->pal32[first + count], 0u);
}

TEST_F(ScreenTest, ColorListIgnoresIndicesOutsideTheTables) {
    std::vector<Nuv_ColorEntry> colours(20, Nuv_ColorEntry{255, 255, 255});
    Nuv_ScreenDesc before;
    std::memcpy(&before, Nuv_Screen, sizeof before);

    Nuv_ScreenSetColorList(colours.data(), 250, 20, 0);
    Nuv_ScreenSetColorList(colours.data(), -3, 5, 0);
    Nuv_ScreenSetColorList(colours.data(), 0, -4, 0);

    const Nuv_ScreenDesc* s = Nuv_Screen;
    for (int n = 0; n < 256; n++) {
        const bool set = n >= 250 || n < 2;
        EXPECT_EQ(s->pal32[n], set ? 0xFFFFFFu : 0u) << n;
        EXPECT_EQ(s->pal16[n], set ? 0xFFFF : 0) << n;
        EXPECT_EQ(s->pal15[n], set ? 0x7FFF : 0) << n;
    }
    // Nothing around the tables changed.
    EXPECT_EQ(std::memcmp(&before, s, offsetof(Nuv_ScreenDesc, pal32)), 0);
    EXPECT_EQ(std::memcmp(&before.pal8, &s->pal8,
                          sizeof(Nuv_ScreenDesc) - offsetof(Nuv_ScreenDesc, pal8)),
              0);
}

TEST_F(ScreenTest, ColorUpdateWhileLockedOnlyMarksTheScreen) {
    const Nuv_ColorEntry colour = {1, 2, 3};
    Nuv_BackBufferDesc desc;
    Nuv_ScreenGetBackBuffer(&desc);
    Nuv_ScreenSetColorList(&colour, 0, 1, 1);
    ASSERT_EQ(Nuv_Screen->region->CountRects(), 1);
    Nuv_ScreenReleaseBackBuffer();

    // Unlocked, the update presents at once, which empties the region.
    Nuv_ScreenSetColorList(&colour, 0, 0, 1);
    EXPECT_EQ(Nuv_Screen->region->CountRects(), 0);
    EXPECT_EQ(Nuv_Screen->locked, 0);
}

TEST_F(ScreenTest, SetBackBufferTakesOwnership) {
    uint8_t* own = Nuv_Screen->buffer;
    EXPECT_TRUE(Nuv_ScreenSetBackBuffer(own, 100));
    EXPECT_EQ(Nuv_Screen->pitch, kWidth);

    void* replacement = std::malloc(kWidth * 2 * kHeight);
    EXPECT_TRUE(Nuv_ScreenSetBackBuffer(replacement, kWidth * 2));
    EXPECT_EQ(Nuv_Screen->buffer, replacement);
    EXPECT_EQ(Nuv_Screen->pitch, kWidth * 2);
    // Closing frees the replacement; the sanitizer build reports a leak or a
    // double free otherwise.
}

// No buffer, or rows shorter than the picture, would make the conversions
// read outside it: refused, and the screen keeps its own.
TEST_F(ScreenTest, BadBackBuffersAreRefused) {
    uint8_t* own = Nuv_Screen->buffer;
    std::vector<uint8_t> other(kWidth * kHeight);
    const struct {
        void* buffer;
        int32_t pitch;
    } bad[] = {
        {nullptr, kWidth}, {other.data(), 0}, {other.data(), -kWidth}, {other.data(), kWidth - 1}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.pitch);
        EXPECT_FALSE(Nuv_ScreenSetBackBuffer(b.buffer, b.pitch));
        EXPECT_EQ(Nuv_Screen->buffer, own);
        EXPECT_EQ(Nuv_Screen->pitch, kWidth);
    }
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
}

TEST_F(ScreenTest, ClearSetsTheBackBufferOnly) {
    Nuv_ScreenClear(0x5A);
    for (int i = 0; i < kWidth * kHeight; i++) {
        ASSERT_EQ(Nuv_Screen->buffer[i], 0x5A) << i;
    }
    EXPECT_EQ(Nuv_Screen->region->CountRects(), 0);
}

TEST_F(ScreenTest, SettersAndFixedAnswers) {
    Nuv_ScreenSetMaxFPS(60);
    EXPECT_EQ(Nuv_ScreenFPS, 60);
    Nuv_ScreenSetMaxFPS(30);
    Nuv_ScreenSkipEnable(false);
    EXPECT_EQ(Nuv_ScreenSkipEnabled, 0);
    Nuv_ScreenSkipEnable(true);
    EXPECT_EQ(Nuv_ScreenSkipEnabled, 1);
    EXPECT_FALSE(Nuv_ScreenSetFullscreen(true));
    EXPECT_FALSE(Nuv_ScreenIsFullscreen());
    EXPECT_TRUE(Nuv_ScreenShowCursor(true));
    EXPECT_FALSE(Nuv_ScreenShowCursor(false));
    Nuv_ScreenSetMultithreaded(true);
    int32_t x = -1, y = -1;
    EXPECT_TRUE(Nuv_ScreenGetCursorPos(&x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(Nuv_SpaceWidths[3], 1024);
    EXPECT_EQ(Nuv_SpaceHeights[0], 240);
}

TEST_F(ScreenTest, UnimplementedFunctionsSaySo) {
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    Nuv_ColorEntry colour;
    int32_t x, y;
    const Case cases[] = {
        {[&] { Nuv_ScreenGetColorList(&colour, 0, 1); }, "Nuv_ScreenGetColorList: Unimplemented\n"},
        {[&] { EXPECT_FALSE(Nuv_ScreenGetPosition(nullptr, &x, &y)); },
         "Nuv_ScreenGetPosition: Unimplemented\n"},
        {[] { EXPECT_FALSE(Nuv_ScreenSetPosition(1, 2)); },
         "Nuv_ScreenSetPosition: Unimplemented\n"},
        {[] { Nuv_ScreenSetTitle("other"); }, "Nuv_ScreenSetTitle: not implemented\n"},
        {[] {
             Nuv_ScreenClose();
             Nuv_ScreenClose();
         },
         "Nuv_ScreenClose: Unimplemented\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
}

TEST_F(ScreenTest, ScaleResizesTheWindowButNotTheBuffers) {
    const int32_t pitch = Nuv_Screen->d_pitch;
    void* buffer = Nuv_Screen->d_buffer;
    Nuv_ScreenSetScale(2);
    EXPECT_EQ(Nuv_Screen->scale, 2);
    EXPECT_EQ(Nuv_Screen->d_scale, 2);
    EXPECT_EQ(Nuv_Screen->d_width, kWidth * 2);
    EXPECT_EQ(Nuv_Screen->d_height, kHeight * 2);
    EXPECT_EQ(Nuv_Screen->d_pitch, pitch);
    EXPECT_EQ(Nuv_Screen->d_buffer, buffer);
    SyncLibrary();
    XWindowAttributes attributes;
    XGetWindowAttributes(server.display, Backend()->window, &attributes);
    EXPECT_EQ(attributes.width, kWidth * 2);
    EXPECT_EQ(attributes.height, kHeight * 2);

    // The buffers hold scale 2 at most.
    Nuv_ScreenSetScale(3);
    Nuv_ScreenSetScale(0);
    Nuv_ScreenSetScale(-1);
    EXPECT_EQ(Nuv_Screen->d_scale, 2);
    EXPECT_EQ(Nuv_Screen->d_width, kWidth * 2);
}

// The windows on the server (there is no window manager).
unsigned TopLevelWindows(Display* d) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
    XFree(children);
    return count;
}

TEST_F(ScreenTest, ASecondCreateClosesTheFirstScreen) {
    ASSERT_TRUE(Nuv_ScreenShow(true));
    SyncLibrary();
    ASSERT_EQ(TopLevelWindows(server.display), 1u);
    EXPECT_EQ(CreateScreen(kWidth * 2, kHeight), "d_depth=32\n");
    EXPECT_EQ(Nuv_Screen->width, kWidth * 2);
    SyncLibrary();
    // The server handles the first screen's closed connection in its own time.
    for (int i = 0; i < 1000 && TopLevelWindows(server.display) > 1; i++) {
        usleep(10000);
    }
    EXPECT_EQ(TopLevelWindows(server.display), 1u);
    // The first input thread is gone: it would read the new record here.
    ASSERT_TRUE(Nuv_ScreenShow(true));
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenFlip();
    Nuv_ScreenClose();
    EXPECT_EQ(Nuv_Screen, nullptr);
}

TEST_F(ScreenTest, BadSizesAndNoTitleAreRefused) {
    Nuv_ScreenClose();
    const struct {
        int32_t width, height;
    } sizes[] = {{0, 0},  {-5, 10},         {10, -5},   {0, 48},
                 {64, 0}, {100000, 100000}, {16384, 8}, {8, 16384}};
    for (const auto& size : sizes) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Nuv_ScreenCreate("NuvTest", size.width, size.height, 8));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Nuv_ScreenCreate: bad size " +
                                                              std::to_string(size.width) + "x" +
                                                              std::to_string(size.height) + "\n");
        EXPECT_EQ(Nuv_Screen, nullptr);
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Nuv_ScreenCreate(nullptr, kWidth, kHeight, 8));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Nuv_ScreenCreate: no title\n");
    EXPECT_EQ(Nuv_Screen, nullptr);
    // The largest width allowed, one row high.
    EXPECT_EQ(CreateScreen(16383, 1), "d_depth=32\n");
}

// Whichever allocation fails while the screen is created, creation either
// gives a working screen or one line and false with no screen; never a
// crash or an exception.
TEST(ScreenCreate, SurvivesAnyFailedAllocation) {
    if (!kAllocationFailures) {
        GTEST_SKIP() << "the sanitizer's allocator cannot be made to fail";
    }
    XvfbServer server({"-screen", "0", "640x480x24"});
    ASSERT_NE(server.display, nullptr);
    // The library's own allocations (the C++ runtime's on its behalf);
    // Xlib's are Xlib's to survive.
    const CallerFilter ours = [](const Dl_info& caller) {
        static const Dl_info program = [] {
            Dl_info info = {};
            dladdr(reinterpret_cast<void*>(&Nuv_ScreenCreate), &info);
            return info;
        }();
        return caller.dli_fbase == program.dli_fbase ||
               std::strstr(caller.dli_fname, "libstdc++") != nullptr;
    };
    ChildResult counted = RunInChild([ours] {
        FailAllocation(0, ours);
        Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
        std::printf("\n%ld\n", AllocationsSinceArmed());
        return 0;
    });
    const long count =
        std::atol(counted.out.substr(counted.out.rfind('\n', counted.out.size() - 2)).c_str());
    ASSERT_GE(count, 4);
    int refused = 0;
    for (long n = 1; n <= count; n++) {
        ChildResult child = RunInChild([n, ours] {
            FailAllocation(n, ours);
            const bool created = Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8);
            FailAllocation(0);
            if (!created) {
                return Nuv_Screen == nullptr ? 10 : 11;
            }
            Nuv_ScreenShow(true);
            Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
            Nuv_ScreenFlip();
            Nuv_ScreenClose();
            return 0;
        });
        SCOPED_TRACE(testing::Message()
                     << "allocation " << n << " of " << count << ": " << child.out);
        ASSERT_TRUE(child.exited) << "signal " << child.signal;
        if (child.status == 10) {
            refused++;
            EXPECT_TRUE(child.out == "Nuv_ScreenCreate: Failed\n" ||
                        child.out == "d_depth=32\nNuv_ScreenCreate: Failed\n");
        } else {
            EXPECT_EQ(child.status, 0);
        }
    }
    // The library's own allocations are among them.
    EXPECT_GE(refused, 4);
}

TEST_F(ScreenTest, ShowTwiceKeepsOneInputThread) {
    ASSERT_TRUE(Nuv_ScreenShow(true));
    const int32_t thread = Backend()->thread;
    EXPECT_NE(thread, 0);
    ASSERT_TRUE(Nuv_ScreenShow(false));
    EXPECT_EQ(Backend()->thread, thread);
}

TEST_F(ScreenTest, CloseRightAfterShowStopsTheInputThread) {
    // The thread may not have started when the screen is closed.
    for (int i = 0; i < 20; i++) {
        Nuv_ScreenShow(true);
        Nuv_ScreenClose();
        ASSERT_TRUE(Nuv_ScreenCreate("NuvTest", kWidth, kHeight, 8));
    }
}

TEST_F(ScreenTest, WindowHasTheRequestedAttributes) {
    Nuv_XScreen* xs = Backend();
    Display* d = server.display;
    XWindowAttributes attributes;
    XGetWindowAttributes(d, xs->window, &attributes);
    EXPECT_EQ(attributes.x, 40);
    EXPECT_EQ(attributes.y, 40);
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
    // The server's depth-32 TrueColor visual has alpha: 24 is taken.
    EXPECT_EQ(attributes.depth, 24);
    EXPECT_EQ(attributes.your_event_mask, 0);
    EXPECT_EQ(attributes.all_event_masks, 0x804F);
    EXPECT_EQ(xs->image->depth, 24);
    EXPECT_EQ(xs->image->bytes_per_line, Nuv_Screen->d_pitch);
    EXPECT_EQ(Nuv_Screen->d_pitch, 8 * kWidth);
    EXPECT_EQ(xs->image->width, kWidth * 2);
    EXPECT_EQ(xs->image->height, kHeight * 2);

    char* name = nullptr;
    ASSERT_TRUE(XFetchName(d, xs->window, &name));
    EXPECT_STREQ(name, "NuvTest");
    XFree(name);
    ASSERT_TRUE(XGetIconName(d, xs->window, &name));
    EXPECT_STREQ(name, "NuvTest");
    XFree(name);
    char** command = nullptr;
    int words = 0;
    ASSERT_TRUE(XGetCommand(d, xs->window, &command, &words));
    ASSERT_EQ(words, 1);
    EXPECT_STREQ(command[0], "NuvTest");
    XFreeStringList(command);
    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(d, xs->window, &hint));
    EXPECT_STREQ(hint.res_name, "NuvTest");
    EXPECT_STREQ(hint.res_class, "NuvTest");
    XFree(hint.res_name);
    XFree(hint.res_class);
    Atom type;
    const std::string pid = Property(d, xs->window, "_NET_WM_PID", &type);
    EXPECT_EQ(type, XA_CARDINAL);
    ASSERT_EQ(pid.size(), sizeof(long));
    EXPECT_EQ(*reinterpret_cast<const long*>(pid.data()), long(getpid()));
    for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
        EXPECT_EQ(Property(d, xs->window, property, &type), "NuvTest") << property;
        EXPECT_EQ(type, XInternAtom(d, "UTF8_STRING", False)) << property;
    }

    XSizeHints size;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(d, xs->window, &size, &supplied));
    EXPECT_EQ(size.flags & (PSize | PMinSize | PMaxSize), PSize | PMinSize | PMaxSize);
    EXPECT_EQ(size.min_width, kWidth);
    EXPECT_EQ(size.max_height, kHeight);
    XWMHints* wm = XGetWMHints(d, xs->window);
    ASSERT_NE(wm, nullptr);
    EXPECT_TRUE(wm->input);
    EXPECT_EQ(wm->window_group, xs->window);
    XFree(wm);

    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(d, xs->window, &protocols, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(protocols[0], XInternAtom(d, "WM_DELETE_WINDOW", False));
    XFree(protocols);

    // Image transfers must not produce exposure events.
    XGCValues gc;
    ASSERT_TRUE(XGetGCValues(xs->display, xs->gc, GCGraphicsExposures, &gc));
    EXPECT_FALSE(gc.graphics_exposures);
}

// The UTF-8 name of a title in UTF-8 is the title; a Latin-1 title is
// converted.
TEST_F(ScreenTest, WindowNameInUtf8) {
    const struct {
        const char* title;
        const char* utf8;
    } cases[] = {{"Caf\xc3\xa9 \xe2\x99\xa5", "Caf\xc3\xa9 \xe2\x99\xa5"},
                 {"Caf\xe9", "Caf\xc3\xa9"},
                 {"\xe9t\xe9", "\xc3\xa9t\xc3\xa9"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Nuv_ScreenCreate(c.title, kWidth, kHeight, 8));
        Atom type;
        EXPECT_EQ(Property(server.display, Backend()->window, "_NET_WM_NAME", &type), c.utf8);
    }
}

TEST(NoScreen, CallsDoNothingAndReportFailure) {
    ASSERT_EQ(Nuv_Screen, nullptr);
    Nuv_BackBufferDesc desc = {};
    int32_t x = 7, y = 8;
    const Nuv_ColorEntry colour = {1, 2, 3};
    testing::internal::CaptureStdout();
    Nuv_ScreenFlip();
    Nuv_ScreenAddModifiedRect(-1, 0, 0, 0);
    Nuv_ScreenSetScale(2);
    Nuv_ScreenSetColorList(&colour, 0, 1, 1);
    Nuv_ScreenReleaseBackBuffer();
    EXPECT_FALSE(Nuv_ScreenGetCursorPos(&x, &y));
    EXPECT_FALSE(Nuv_ScreenGetBackBuffer(&desc));
    EXPECT_FALSE(Nuv_ScreenSetBackBuffer(nullptr, 0));
    EXPECT_EQ(Nuv_ScreenLoadScale(), 1);
    EXPECT_EQ(Nuv_ScreenLoadMouseX(), 0);
    EXPECT_EQ(Nuv_ScreenLoadMouseY(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(desc.buffer, nullptr);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(Nuv_ScreenShow(true));
    Nuv_ScreenClear(0);
    EXPECT_EQ(Nuv_ScreenSetCursorPos(1, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Nuv_ScreenShow: Unimplemented\nNuv_ScreenClear: Unimplemented\n"
              "Nuv_ScreenSetCursorPos: Unimplemented\n");
    EXPECT_EQ(Nuv_Screen, nullptr);
}

// Each server gives the visual search a different first match.
struct VisualCase {
    std::vector<std::string> args;
    int visualDepth;
    int32_t displayDepth;
    int32_t bytesPerPixel;
};

class VisualTest : public ::testing::TestWithParam<VisualCase> {};

TEST_P(VisualTest, SearchTakesTheFirstTrueColorDepth) {
    const VisualCase& c = GetParam();
    XvfbServer server(c.args);
    ASSERT_NE(server.display, nullptr);
    EXPECT_EQ(CreateScreen(320, 200), "d_depth=" + std::to_string(c.displayDepth) + "\n");
    EXPECT_EQ(Nuv_Screen->d_depth, c.displayDepth);
    EXPECT_EQ(Nuv_Screen->d_pitch, c.bytesPerPixel * 320 * 2);
    EXPECT_EQ(Backend()->image->depth, c.visualDepth);
    EXPECT_EQ(Backend()->image->width, 640);
    EXPECT_EQ(Backend()->image->height, 400);
    XWindowAttributes attributes;
    XGetWindowAttributes(server.display, Backend()->window, &attributes);
    EXPECT_EQ(attributes.depth, c.visualDepth);
    EXPECT_EQ(attributes.visual->c_class, TrueColor);
    Nuv_ScreenClose();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, VisualTest,
    // A depth-32 visual with alpha (Composite) is passed over for 24.
    ::testing::Values(VisualCase{{"-screen", "0", "640x480x24"}, 24, 32, 4},
                      VisualCase{
                          {"-screen", "0", "640x480x24", "-extension", "Composite"}, 24, 32, 4},
                      VisualCase{{"-screen", "0", "640x480x16"}, 16, 16, 2},
                      VisualCase{{"-screen", "0", "640x480x15"}, 15, 15, 2},
                      VisualCase{{"-screen", "0", "640x480x8", "-cc", "4"}, 8, 8, 1},
                      VisualCase{{"-screen", "0", "640x480x8"}, 8, 8, 1}));

TEST(VisualSearch, NoUsableVisualEndsTheProcess) {
    XvfbServer server({"-screen", "0", "640x480x30", "-extension", "Composite"});
    ASSERT_NE(server.display, nullptr);
    ChildResult child = RunInChild([] {
        Nuv_ScreenCreate("NuvTest", 64, 48, 8);
        return 3;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Unable to find visual setting\n");
}

TEST(VisualSearch, NoServerEndsTheProcess) {
    ChildResult child = RunInChild([] {
        setenv("DISPLAY", ":none", 1);
        Nuv_ScreenCreate("NuvTest", 64, 48, 8);
        return 3;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Couldn not open display [:none]\n");
}

} // namespace
