/* A game written in C from the public headers alone. */
#include <NuvLib.h>

#include <stdio.h>

static int GameMain(int argc, char** argv) {
    (void)argv;
    printf("NuvLib %d.%d.%d, %d args, Escape %d, Left %d, right button %d\n", NUVLIB_VERSION_MAJOR,
           NUVLIB_VERSION_MINOR, NUVLIB_VERSION_PATCH, argc, NUV_KEY_ESCAPE, NUV_KEY_LEFT,
           NUV_BUTTON_RIGHT);
    return 0;
}

int main(int argc, char** argv) {
    return Nuv_Main(argc, argv, GameMain);
}
