// The cursor as a BeOS program hides and shows it: the screen's pointer
// follows the count of hides.

#include <Application.h>

#include <gtest/gtest.h>

#include "platform/desktop/Desktop.h"

namespace {

TEST(BApplicationCursor, ThePointerShowsOnlyWhileNoHideIsLeft) {
    BApplication app("application/x-vnd.nuv-cursor-test");
    EXPECT_TRUE(nuv_desktop::PointerVisible());
    app.HideCursor();
    app.HideCursor();
    EXPECT_FALSE(nuv_desktop::PointerVisible());
    app.ShowCursor();
    EXPECT_FALSE(nuv_desktop::PointerVisible());
    app.ShowCursor();
    EXPECT_TRUE(nuv_desktop::PointerVisible());
}

} // namespace
