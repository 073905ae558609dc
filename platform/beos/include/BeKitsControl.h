#ifndef BEKITS_CONTROL_H
#define BEKITS_CONTROL_H

/* The layer's control interface: what a test (or a launcher) sets up in
   place of a real machine. Not part of the kits. */

#include "SupportDefs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host directory that is the layer's file-system root; "" (the
   default, unless BEKITS_ROOT is set) is the host's own root. */
BEKITS_EXPORT void bekits_set_root(const char* hostDirectory);
/* The host path for a path on the layer's root, into out (size bytes);
   false when it does not fit. */
BEKITS_EXPORT bool bekits_host_path(const char* path, char* out, size_t size);

/* The path on the layer's root that GetAppInfo names as the program file;
   by default the running executable's path, as seen from the root. */
BEKITS_EXPORT void bekits_set_app_path(const char* path);

/* Mounts a volume of that name at path on the root (the directory is made
   when missing); B_NAME_TOO_LONG for a name of B_FILE_NAME_LENGTH bytes or
   more. The boot volume "boot" at /boot is always there, first. */
BEKITS_EXPORT status_t bekits_mount_volume(const char* name, const char* path);

/* record true: debugger() prints its message to standard error, counts it
   and returns, as if continued at once; false (the default) stops the
   program with SIGTRAP for a debugger to catch. */
BEKITS_EXPORT void bekits_debugger_record(bool record);
BEKITS_EXPORT int32 bekits_debugger_count(void);
/* The last message, into out (size bytes). */
BEKITS_EXPORT void bekits_debugger_last(char* out, size_t size);

/* The button BAlert::Go chooses; -1 (the default) asks on the terminal when
   one is attached and takes the last button otherwise. */
BEKITS_EXPORT void bekits_alert_choose(int32 button);
/* How many alerts were shown, and the text and button count of the last. */
BEKITS_EXPORT int32 bekits_alert_count(void);
BEKITS_EXPORT void bekits_alert_last(char* text, size_t size, int32* buttons);

/* The colour space of the bitmaps the translation service makes: B_RGB32
   (the default) or B_RGB24. */
BEKITS_EXPORT void bekits_set_bitmap_space(int32 space);

/* Game sound goes to this host WAV file instead of ALSA's default device
   (also BEKITS_SOUND_CAPTURE); null or "" plays on ALSA again. The file
   is rewritten with each sound started, paced in real time as a device
   would be. */
BEKITS_EXPORT void bekits_set_sound_capture(const char* hostWavPath);

#ifdef __cplusplus
}
#endif

#endif
