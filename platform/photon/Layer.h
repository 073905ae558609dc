#ifndef NUV_PLATFORM_PHOTON_LAYER_H
#define NUV_PLATFORM_PHOTON_LAYER_H

// What the layer's sources share among themselves; not part of its
// interface.

#include <exception>

namespace nuv_photon {

// Runs body and gives its result, or failure when it could not finish
// (memory ran out): no exception leaves the layer, each call reports
// failure as its documented call does.
template <typename Result, typename Body> Result NoThrow(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return failure;
    }
}
template <typename Body> void NoThrow(Body body) noexcept {
    try {
        body();
    } catch (const std::exception&) {
    }
}

// Whether the call of that name is to fail this time (PhCtlFailCall).
bool Fails(const char* call);

// Whether the calling thread runs the event loop.
bool OnLoopThread();

// Runs fn on the loop's thread as an event and waits until it has run:
// for ever with timeoutMs 0. False when it could not be queued (out of
// memory) or did not run in time. Not on the loop's thread.
bool RunOnLoop(void (*fn)(), long timeoutMs);

// Whether the calling thread may make the Photon call of that name: it
// holds the library (the Photon thread, or a thread inside PtEnter). When
// not, prints the line that names the call and the thread.
bool MayCall(const char* call);

} // namespace nuv_photon

#endif
