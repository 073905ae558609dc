#include <gtest/gtest.h>

#include "NuvLib/Core.h"
#include "support/ChildProcess.h"

using nuv_test::RunInChild;

namespace {

void Move(int32_t, int32_t) {}
void Button(int32_t, int32_t, int32_t, int32_t) {}

TEST(Hooks, DefaultsPrintTheirLines) {
    auto child = RunInChild([] {
        Nuv_RectStruct rect = {0, 0, 1, 1};
        Nuv_EventMouseMove(1, 2);
        Nuv_EventMouseButton(1, 2, 0, 1);
        Nuv_EventKey(1, 2, 256, 1, 0);
        Nuv_EventCleanup();
        Nuv_EventInit();
        Nuv_EventQuit();
        Nuv_EventRedraw(&rect);
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_EventMouseMove not hooked up\n"
                         "Nuv_EventMouseButton not hooked up\n"
                         "Nuv_EventKey not hooked up\n"
                         "S_EventCleanup not hooked up\n"
                         "S_EventInit not hooked up\n"
                         "S_EventQuit not hooked up\n"
                         "S_EventRedraw not hooked up\n");
}

TEST(Hooks, SettersStoreWhatTheyAreGivenIncludingNull) {
    auto child = RunInChild([] {
        Nuv_HookSetEventKey(nullptr);
        Nuv_HookSetEventCleanup(nullptr);
        Nuv_HookSetEventInit(nullptr);
        Nuv_HookSetEventQuit(nullptr);
        Nuv_HookSetEventRedraw(nullptr);
        Nuv_HookSetEventMouseMove(Move);
        Nuv_HookSetEventMouseButton(Button);
        bool stored = !Nuv_EventKey && !Nuv_EventCleanup && !Nuv_EventInit && !Nuv_EventQuit &&
                      !Nuv_EventRedraw && Nuv_EventMouseMove == Move &&
                      Nuv_EventMouseButton == Button;
        return stored ? 0 : 1;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
}

TEST(Hooks, MouseEnabledFollowsBothMouseSlots) {
    auto child = RunInChild([] {
        if (Nuv_EventMouseEnabled != 0)
            return 10; // starts 0 although both slots hold defaults
        Nuv_HookSetEventMouseMove(Move);
        if (Nuv_EventMouseEnabled != 1)
            return 11; // the button slot still holds its default
        Nuv_HookSetEventMouseButton(nullptr);
        if (Nuv_EventMouseEnabled != 0)
            return 12;
        Nuv_HookSetEventMouseButton(Button);
        if (Nuv_EventMouseEnabled != 1)
            return 13;
        Nuv_HookSetEventMouseMove(nullptr);
        if (Nuv_EventMouseEnabled != 0)
            return 14;
        Nuv_HookSetEventMouseMove(Move);
        return Nuv_EventMouseEnabled == 1 ? 0 : 15;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
}

TEST(Diagnostics, DebuggerPrintsAndEndsWithStatusOne) {
    auto child = RunInChild([] {
        std::printf("pending ");
        Nuv_Debugger("fill_area error!");
        return 7; // never reached
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    // Output still buffered when the process ends is not lost.
    EXPECT_EQ(child.out, "pending ERROR: fill_area error!\n");
}

TEST(Diagnostics, AlertPrintsTheTextAndEndsWithStatusZero) {
    auto child = RunInChild([] {
        Nuv_Alert("Insert the CD", "OK", "Cancel", nullptr);
        return 7;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "Nuv_Alert: Insert the CD\n");
}

} // namespace
