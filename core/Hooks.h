#ifndef NUV_CORE_HOOKS_H
#define NUV_CORE_HOOKS_H

/* Backends read a hook slot through this at the moment of an event: one
   atomic load, matching the setters' atomic stores, so a hook set on the
   game's thread is seen whole on the input thread. */
template <typename T> T Nuv_HookRead(const T& slot) {
    return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
}

/* The calling thread runs the game's input hooks: a backend's input thread
   for its whole life, or a window thread while it calls the redraw hook.
   The screen calls a hook may not make are refused there. */
bool Nuv_InHookThread();

/* Marks the calling thread as running hooks while the scope lasts. */
class Nuv_HookThreadScope {
  public:
    Nuv_HookThreadScope();
    ~Nuv_HookThreadScope();
    Nuv_HookThreadScope(const Nuv_HookThreadScope&) = delete;
    Nuv_HookThreadScope& operator=(const Nuv_HookThreadScope&) = delete;
};

#endif
