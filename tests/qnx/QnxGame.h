#ifndef NUV_TESTS_QNX_QNXGAME_H
#define NUV_TESTS_QNX_QNXGAME_H

// Runs a game under the QNX deliverable's Nuv_Main in a child process: the
// child's first thread runs the Photon loop of the stand-in layer, the game
// runs on "MainThread", and the child's end is the library's doing.

#include <string>

#include "NuvLib/Core.h"
#include "support/ChildProcess.h"

namespace qnx_test {

// The child's status is Nuv_Main's result plus 40 should the loop ever
// return, so that a return shows apart from the library ending the process.
inline nuv_test::ChildResult RunGame(Nuv_GameMainFunc game, const std::string& program = "game",
                                     int timeoutMs = 20000) {
    return nuv_test::RunInChild(
        [&] {
            std::string arg0 = program, arg1 = "arg";
            char* argv[] = {&arg0[0], &arg1[0], nullptr};
            return 40 + Nuv_Main(2, argv, game);
        },
        timeoutMs);
}

} // namespace qnx_test

#endif
