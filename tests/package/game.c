/* A game written in C from the public headers alone. */
#include "Platform.h"

#include <stdio.h>

static int GameMain(int argc, char** argv) {
    GetPositionFunc get_position = Nuv_ScreenGetPosition;
    (void)argv;
    printf("NuvLib %d.%d.%d for %s, %d args, Escape %d, Left %d, right button %d%s\n",
           NUVLIB_VERSION_MAJOR, NUVLIB_VERSION_MINOR, NUVLIB_VERSION_PATCH, GAME_PLATFORM, argc,
           NUV_KEY_ESCAPE, NUV_KEY_LEFT, NUV_BUTTON_RIGHT, get_position ? "" : ", no position");
    return 0;
}

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, GameMain);
}
