// The same game in C++, which also sees the C++ parts of the interface.
#include "Platform.h"

#include <cstdio>

namespace {

int GameMain(int argc, char**) {
    GetPositionFunc get_position = Nuv_ScreenGetPosition;
    Nuv_Region region;
    region.AddRect(0, 0, 2, 2);
    std::printf("NuvLib %d.%d.%d for %s, %d args, Escape %d, Left %d, right button %d%s\n",
                NUVLIB_VERSION_MAJOR, NUVLIB_VERSION_MINOR, NUVLIB_VERSION_PATCH, GAME_PLATFORM,
                argc, NUV_KEY_ESCAPE, NUV_KEY_LEFT, NUV_BUTTON_RIGHT + region.CountRects() - 1,
                get_position ? "" : ", no position");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, GameMain);
}
