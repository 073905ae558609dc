/*
 * Plays a PCM device from a script and records what is asked of it. The device functions go
 * through Next, which logs the call and takes the oldest result queued under its name, or a
 * default that means success. Status reports wait in a queue of their own. All of this sits in one
 * mutex-guarded state shared by the test and the stream's thread, so Reset has to come before a
 * new script.
 */
#include "FakePcm.h"

#include <mutex>
#include <stdio.h>

namespace fake_pcm {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, std::deque<int>> results;
    std::deque<nuv::PcmStatus> statuses;
    std::vector<std::string> log;
    nuv::PcmPlatform platform{true, true, nullptr};
};

State& S() {
    static State state;
    return state;
}

// `call` picks the result queue, while `entry`, when given, is only the text logged: a write is
// logged as "write 4096 #1" but takes its result from "write".
int Next(const std::string& call, int otherwise, const std::string& entry = "") {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.log.push_back(entry.empty() ? call : entry);
    auto& queue = s.results[call];
    if (queue.empty())
        return otherwise;
    int result = queue.front();
    queue.pop_front();
    return result;
}

} // namespace

void Reset() {
    State& s = S();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.results.clear();
    s.statuses.clear();
    s.log.clear();
    s.platform = {true, true, nullptr};
}

void Script(const std::string& call, int result) {
    std::lock_guard<std::mutex> hold(S().mutex);
    S().results[call].push_back(result);
}

void ScriptStatus(int32_t state, uint32_t bytesProcessed) {
    std::lock_guard<std::mutex> hold(S().mutex);
    S().statuses.push_back({state, bytesProcessed});
}

// Hands out a reference without holding the mutex, so change it before a stream is running.
nuv::PcmPlatform& Platform() {
    return S().platform;
}

int DisablePlugins(nuv::PcmHandle*) {
    return Next("disable", 0);
}

void Log(const std::string& entry) {
    std::lock_guard<std::mutex> hold(S().mutex);
    S().log.push_back(entry);
}

std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(S().mutex);
    return S().log;
}

} // namespace fake_pcm

namespace nuv {

struct PcmHandle {};

const PcmPlatform& PcmGetPlatform() {
    return fake_pcm::Platform();
}

int PcmOpen(PcmHandle** handle) {
    static PcmHandle theDevice;
    *handle = &theDevice;
    return fake_pcm::Next("open", 0);
}
int PcmInfo(PcmHandle*) {
    return fake_pcm::Next("info", 0);
}
int PcmSetParams(PcmHandle*, const PcmParams& params) {
    return fake_pcm::Next(
        "params", 0,
        "params " + std::to_string(params.rate) + " " + std::to_string(params.voices) + " " +
            std::to_string(params.fragmentSize) + " " + std::to_string(params.fragmentsMinFree) +
            " " + std::to_string(params.fragmentsMaxQueued));
}
int PcmPrepare(PcmHandle*) {
    return fake_pcm::Next("prepare", 0);
}
int PcmSetup(PcmHandle*) {
    return fake_pcm::Next("setup", 0);
}

int PcmGetStatus(PcmHandle*, PcmStatus* status) {
    // Next must return before the lock below is taken: it locks the same mutex, which is not
    // recursive. A scripted failure still fills in `status` and uses up a queued report.
    int result = fake_pcm::Next("status", 0);
    std::lock_guard<std::mutex> hold(fake_pcm::S().mutex);
    auto& statuses = fake_pcm::S().statuses;
    *status = statuses.empty() ? PcmStatus{kPcmStateRunning, 0} : statuses.front();
    if (!statuses.empty())
        statuses.pop_front();
    return result;
}

int32_t PcmWrite(PcmHandle*, const void* buffer, int32_t bytes) {
    // With no bytes the buffer is not read, and the log shows "write 0 #-1".
    int first = bytes > 0 ? *static_cast<const unsigned char*>(buffer) : -1;
    return fake_pcm::Next("write", bytes,
                          "write " + std::to_string(bytes) + " #" + std::to_string(first));
}
int PcmFlush(PcmHandle*) {
    return fake_pcm::Next("flush", 0);
}
int PcmClose(PcmHandle*) {
    return fake_pcm::Next("close", 0);
}

const char* PcmStrError(int error) {
    // One buffer per thread; the next call on the same thread overwrites the text.
    static thread_local char text[32];
    snprintf(text, sizeof text, "fake error %d", error);
    return text;
}

} // namespace nuv
