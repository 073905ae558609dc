#ifndef NUV_PLATFORM_PHOTON_LAYER_H
#define NUV_PLATFORM_PHOTON_LAYER_H

// What the layer's sources share among themselves; not part of its
// interface.

namespace nuv_photon {

// Whether the call of that name is to fail this time (PhCtlFailCall).
bool Fails(const char* call);

// Whether the calling thread runs the event loop.
bool OnLoopThread();

// Whether the calling thread may make the Photon call of that name: it
// holds the library (the Photon thread, or a thread inside PtEnter). When
// not, prints the line that names the call and the thread.
bool MayCall(const char* call);

} // namespace nuv_photon

#endif
