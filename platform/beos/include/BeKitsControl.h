#ifndef BEKITS_CONTROL_H
#define BEKITS_CONTROL_H

/* The layer's control interface: what a test (or a launcher) sets up in
   place of a real machine. Not part of the kits. */

#include "SupportDefs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives the process the file system a BeOS machine has, for all its file
   calls: the boot volume at /boot is hostDirectory/boot on the host, and
   every other top-level entry is the host's. Done in a private mount
   namespace (a user namespace where the process may not mount), so call
   it while the process has a single thread, before anything else of the
   kits; the launcher (bekits-launch) does it before starting the game.
   B_NOT_ALLOWED when the system refuses the namespaces or it was done. */
BEKITS_EXPORT status_t bekits_enter_root(const char* hostDirectory);

/* The path that GetAppInfo names as the program file; by default the
   running executable's. */
BEKITS_EXPORT void bekits_set_app_path(const char* path);

/* Mounts a volume of that name at path, a top-level directory ("/GAMECD"),
   on the root bekits_enter_root gave: its files are hostDirectory/path on
   the host (made when missing). B_NAME_TOO_LONG for a name of
   B_FILE_NAME_LENGTH bytes or more, B_NOT_ALLOWED outside that root or for
   a path already taken. The boot volume "boot" is always there, first.
   Programs started from this one (the launcher's game) see the volumes. */
BEKITS_EXPORT status_t bekits_mount_volume(const char* name, const char* path);

/* The next count calls of spawn_thread fail with B_NO_MEMORY. */
BEKITS_EXPORT void bekits_fail_spawns(int32 count);
/* The next spawn_thread of a thread named name fails with B_NO_MEMORY;
   null or "" cancels. */
BEKITS_EXPORT void bekits_fail_spawn_named(const char* name);
/* The next count calls of create_sem fail with B_NO_MEMORY. */
BEKITS_EXPORT void bekits_fail_sems(int32 count);
/* The next count calls of resume_thread on a thread spawn_thread made fail
   with B_BAD_THREAD_ID; the thread stays suspended. */
BEKITS_EXPORT void bekits_fail_resumes(int32 count);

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

/* The colour space of the bitmaps the translation service makes, as
   translators of other formats might: B_RGB32 (the default, B_RGBA32 for
   a picture with alpha), B_RGB24, or B_CMAP8 (system palette indices). */
BEKITS_EXPORT void bekits_set_bitmap_space(int32 space);

/* Game sound goes to this host WAV file instead of ALSA's default device
   (also BEKITS_SOUND_CAPTURE); null or "" plays on ALSA again. The file
   is rewritten with each sound started, paced in real time as a device
   would be. */
BEKITS_EXPORT void bekits_set_sound_capture(const char* hostWavPath);

/* The window server and the simulated devices, driven from outside the
   game: the desktop mode the windows live on, keys by BeOS key code, the
   pointer and its buttons, other applications' windows in front of the
   game's, workspaces, the close button, and the frame buffer read back.
   Each returns once the window server has carried it out. */

/* The desktop mode outside full screen: depth 8, 15, 16 or 32 (8 shows the
   system palette); 800x600 at 32 bits until set. B_BAD_VALUE for another
   depth. Call it before the game opens a window. */
BEKITS_EXPORT status_t bekits_set_desktop_mode(int32 width, int32 height, int32 depth);

/* Presses or releases the key of a BeOS key code (1 to 127). */
BEKITS_EXPORT void bekits_press_key(uint8 key);
BEKITS_EXPORT void bekits_release_key(uint8 key);

/* Moves the pointer to screen pixel (x, y); sets the buttons held (bit 0
   primary, bit 1 secondary, bit 2 tertiary). */
BEKITS_EXPORT void bekits_move_pointer(int32 x, int32 y);
BEKITS_EXPORT void bekits_set_buttons(uint32 buttons);

/* Another application's window, in front of every window of the game,
   filled with 0xRRGGBB: left, top, right, bottom in screen pixels,
   inclusive. Returns its id (from 1). */
BEKITS_EXPORT int32 bekits_open_cover(int32 left, int32 top, int32 right, int32 bottom, uint32 rgb);
BEKITS_EXPORT void bekits_move_cover(int32 id, int32 left, int32 top);
BEKITS_EXPORT void bekits_close_cover(int32 id);

/* Shows workspace n; the game's windows live on workspace 0. */
BEKITS_EXPORT void bekits_switch_workspace(uint32 workspace);
/* The close button of the game's front window. */
BEKITS_EXPORT void bekits_press_close_button(void);
/* The application hides the pointer. */
BEKITS_EXPORT bool bekits_cursor_hidden(void);

/* The screen as width x height 0x00RRGGBB pixels, row after row (through
   the palette in 8-bit modes), into pixels when it holds that many; returns
   width x height and stores the size. The copy (and the PNG's) is made with
   direct windows' access stopped around it; null pixels asks the size
   alone. */
BEKITS_EXPORT int32 bekits_read_screen(uint32* pixels, int32 capacity, int32* width, int32* height);
/* The screen as a PNG file on the host; false when it cannot be written. */
BEKITS_EXPORT bool bekits_write_png(const char* hostPath);

#ifdef __cplusplus
}
#endif

#endif
