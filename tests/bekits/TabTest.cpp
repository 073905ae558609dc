// A titled window as a BeOS program opens it: its tab, at the window's
// upper left, carries its title and is as wide as the title needs; a new
// title reaches the tab.

#include <Application.h>
#include <BeKitsControl.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace {

// The tab's row through the title's first line of ink, as '#' (ink), '.'
// (tab) and '-' (anything else), from the title's start to just past the
// tab's end.
std::string TabRow(int32 left, int32 top) {
    std::vector<uint32> screen(640 * 480);
    int32 w = 0, h = 0;
    bekits_read_screen(screen.data(), int32(screen.size()), &w, &h);
    std::string row;
    for (int32 x = left + 6; x < left + 24; ++x) {
        const uint32 p = screen[size_t(top - 18 + 5) * size_t(w) + size_t(x)];
        row += p == 0x000000 ? '#' : p == 0xffcc00 ? '.' : '-';
    }
    return row;
}

TEST(BWindowTab, ShowsTheWindowsTitle) {
    auto child = nuv_test::RunInChild([] {
        bekits_set_desktop_mode(640, 480, 32);
        BApplication app("application/x-vnd.nuv-tab-test");
        auto* window = new BWindow(BRect(100, 100, 299, 199), "HI", B_TITLED_WINDOW, 0);
        window->Show();
        window->Sync(); // the server has shown it
        std::printf("%s ", TabRow(100, 100).c_str());
        window->Lock();
        window->SetTitle("TT");
        window->Unlock();
        window->Sync();
        std::printf("%s\n", TabRow(100, 100).c_str());
        window->Lock();
        window->Quit();
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.signal << child.err;
    // H's top row #...#, I's .###.; T's #####, twice; then the tab's last
    // six pixels and the desktop.
    EXPECT_EQ(child.out, "#...#..###.......- #####.#####......-\n") << child.err;
}

} // namespace
