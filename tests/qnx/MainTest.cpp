// The Photon entry: the game on its own thread beside the event loop, the
// process's end with the last library thread, and the request channel.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <photon/Control.h>
#include <photon/Neutrino.h>

#include "NuvLib/Core.h"
#include "NuvLib/QNX.h"
#include "QnxGame.h"
#include "qnx/Requests.h"

using qnx_test::RunGame;

namespace {

pthread_t firstThread;

int32_t SlowWorker(void*) {
    Nuv_TimeSleepMS(200);
    std::printf("worker done\n");
    return 0;
}

// Returns 5 at once while a worker still runs.
int ReturnsFive(int argc, char** argv) {
    std::printf("game %d %s on the loop's thread: %d\n", argc, argv[1],
                pthread_equal(pthread_self(), firstThread) ? 1 : 0);
    std::printf("attached: %d\n", Nuv_coid != 0 ? 1 : 0);
    if (Nuv_ThreadSpawn(SlowWorker, "Worker", nullptr) == 0)
        return 7;
    std::printf("game done\n");
    return 5;
}

TEST(QnxMain, ProcessEndsWithStatusZeroWhenTheLastLibraryThreadEnds) {
    firstThread = pthread_self();
    auto child = RunGame(ReturnsFive);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, "game 2 arg on the loop's thread: 0\nattached: 1\ngame done\n"
                         "worker done\n");
}

int32_t ExitingThread(void*) {
    Nuv_ThreadExit(7);
    return 1; // not reached
}

int WaitsForAThreadThatExits(int, char**) {
    Nuv_ThreadHandle thread = Nuv_ThreadSpawn(ExitingThread, "Exiting", nullptr);
    std::printf("result %d\n", Nuv_ThreadWait(thread));
    std::fflush(stdout);
    // The game's own thread is the last: its exit ends the process.
    Nuv_ThreadExit(3);
    return 1; // not reached
}

TEST(QnxMain, ThreadExitGivesZeroAndEndsTheProcessFromTheLastThread) {
    auto child = RunGame(WaitsForAThreadThatExits);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, "result 0\n");
}

void* ForeignThread(void*) {
    Nuv_ThreadExit(1);
    return nullptr; // not reached: the process ends
}

int ExitsFromAForeignThread(int, char**) {
    pthread_t thread;
    pthread_create(&thread, nullptr, ForeignThread, nullptr);
    pthread_join(thread, nullptr);
    return 0;
}

TEST(QnxMain, ThreadExitFromAThreadTheLibraryDidNotStartEndsTheProcess) {
    auto child = RunGame(ExitsFromAForeignThread);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 1) << child.err;
    EXPECT_EQ(child.out, "Couldn't find thread!\nERROR: test\n");
}

int NeverRuns(int, char**) {
    std::printf("game ran\n");
    return 0;
}

TEST(QnxMain, NoApplicationContextEndsTheProcessBeforeTheGame) {
    auto child = nuv_test::RunInChild([] {
        PhCtlFailCall("PtAppInit", 1);
        char arg0[] = "game";
        char* argv[] = {arg0, nullptr};
        return 40 + Nuv_Main(1, argv, NeverRuns);
    });
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 1) << child.err;
    EXPECT_EQ(child.out, "ERROR: Could not create main window.\n");
}

int QuitsTheLoop(int, char**) {
    PhCtlQuitLoop();
    for (;;)
        Nuv_TimeSleepMS(1000);
}

TEST(QnxMain, ALoopThatReturnsMakesNuvMainReturnZero) {
    auto child = RunGame(QuitsTheLoop);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.status, 40);
}

int ReportsTheClock(int, char**) {
    long before = long(time(nullptr));
    long clock = Nuv_TimeClock();
    long after = long(time(nullptr));
    std::printf("%d\n", before <= clock && clock <= after ? 1 : 0);
    return 0;
}

TEST(QnxMain, TimeClockIsTheCalendarTime) {
    auto child = RunGame(ReportsTheClock);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.out, "1\n");
}

// The request channel. What the loop's thread saw, in order: the requests'
// codes and first arguments, the events, and how many sends had returned
// by then.
struct Seen {
    std::vector<std::string> log;
    std::atomic<int> returned{0};
};
Seen seen;

void Observe(const void* message, size_t size, void*) {
    if (message == nullptr || size != sizeof(Nuv_Request)) {
        seen.log.push_back("no request, " + std::to_string(size) + " bytes");
        return;
    }
    auto* request = static_cast<const Nuv_Request*>(message);
    std::string entry = "request " + std::to_string(request->code);
    if (request->code == Nuv_RequestSetTitle)
        entry += " '" + std::string(reinterpret_cast<const char*>(request->arg[0])) + "'";
    else
        entry += " " + std::to_string(request->arg[0]);
    seen.log.push_back(entry + " after " + std::to_string(seen.returned.load()));
}

void Event(void* arg) {
    seen.log.push_back("event " + std::to_string(reinterpret_cast<intptr_t>(arg)));
}

int SendsInOrder(int, char**) {
    PhCtlObserveMessages(Observe, nullptr);
    for (int i = 1; i <= 3; ++i) {
        PhCtlPost(Event, reinterpret_cast<void*>(intptr_t(i)));
        Nuv_SendRequest(Nuv_RequestSetScale, i);
        ++seen.returned;
    }
    // The title of a request reaches the loop whole, wherever it lies.
    std::string title = "A title longer than a word";
    Nuv_SendRequest(Nuv_RequestSetTitle, title.c_str());
    for (const std::string& entry : seen.log)
        std::printf("%s\n", entry.c_str());
    return 0;
}

TEST(QnxRequests, ArriveInOrderBetweenEventsWithTheSenderWaiting) {
    auto child = RunGame(SendsInOrder);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.out, "event 1\nrequest 8 1 after 0\n"
                         "event 2\nrequest 8 2 after 1\n"
                         "event 3\nrequest 8 3 after 2\n"
                         "request 9 'A title longer than a word' after 3\n");
}

// What each code is answered with while there is no screen.
int RepliesWithoutAScreen(int, char**) {
    for (int32_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 99, -1})
        std::printf("%d:%d ", code, Nuv_SendRequest(code, 1, 2, 3, 4));
    std::printf("\n");
    // A missing message, and one too short to be a request.
    int32_t reply = 77;
    int status = MsgSend(Nuv_coid, nullptr, 0, &reply, sizeof reply);
    std::printf("none:%d,%d ", status, reply);
    reply = 77;
    int32_t shortMessage = Nuv_RequestShowCursor;
    status = MsgSend(Nuv_coid, &shortMessage, sizeof shortMessage, &reply, sizeof reply);
    std::printf("short:%d,%d\n", status, reply);
    return 0;
}

TEST(QnxRequests, WithoutAScreenEachCodeIsAnsweredAsTheTableSays) {
    auto child = RunGame(RepliesWithoutAScreen);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.out, "0:0 1:0 2:0 3:0 4:0 5:0 6:1 7:0 8:0 9:0 10:0 11:0 12:0 13:1 14:0 "
                         "99:0 -1:0 \nnone:0,0 short:0,0\n");
}

// A hook runs on the loop's thread; a request from there is served in
// place instead of being sent to itself.
std::atomic<int> hookDone{0};
std::atomic<long> sendsBefore{0};

void HookLikeCall(void*) {
    // The game's own request is counted once it is sent; wait for that, so
    // that only this thread can add to the count below.
    for (int i = 0; i < 10000 && PhCtlSendCount() == sendsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    long sends = PhCtlSendCount();
    int32_t reply = Nuv_SendRequest(Nuv_RequestShowCursor, 1);
    std::printf("reply %d, sends %ld, photon thread %d\n", reply, PhCtlSendCount() - sends,
                Nuv_IsPhotonThread() ? 1 : 0);
    hookDone = 1;
}

int CallsFromTheLoop(int, char**) {
    sendsBefore = PhCtlSendCount();
    PhCtlPost(HookLikeCall, nullptr);
    // Served after the event, so the event has run when it returns.
    Nuv_SendRequest(Nuv_RequestHide);
    std::printf("done %d, photon thread %d\n", hookDone.load(), Nuv_IsPhotonThread() ? 1 : 0);
    return 0;
}

TEST(QnxRequests, ARequestOnThePhotonThreadIsNotSent) {
    auto child = RunGame(CallsFromTheLoop);
    ASSERT_TRUE(child.exited) << child.signal;
    EXPECT_EQ(child.out, "reply 1, sends 0, photon thread 1\ndone 1, photon thread 0\n");
}

} // namespace
