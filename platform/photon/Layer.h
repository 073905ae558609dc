#ifndef NUV_PLATFORM_PHOTON_LAYER_H
#define NUV_PLATFORM_PHOTON_LAYER_H

// What the layer's sources share among themselves; not part of its
// interface.

namespace nuv_photon {

// Whether the call of that name is to fail this time (PhCtlFailCall).
bool Fails(const char* call);

// Whether the calling thread runs the event loop.
bool OnLoopThread();

} // namespace nuv_photon

#endif
