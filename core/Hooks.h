#ifndef NUV_CORE_HOOKS_H
#define NUV_CORE_HOOKS_H

/* Backends read a hook slot through this at the moment of an event: one
   atomic load, matching the setters' atomic stores, so a hook set on the
   game's thread is seen whole on the input thread. */
template <typename T> T Nuv_HookRead(const T& slot) {
    return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
}

#endif
