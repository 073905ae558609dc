#ifndef NUV_CORE_PROCESS_H
#define NUV_CORE_PROCESS_H

/* Ends the process with the given exit status once every output stream is
   flushed: 1 for a failure, 0 for a normal end, so that a launcher can tell
   them apart. Destructors and exit handlers do not run: other threads of the
   game may still be using what they would tear down. */
[[noreturn]] void Nuv_ExitProcess(int status);

/* Run by Nuv_ExitProcess first, to give back what the library changed
   outside the process (the X display's key repeat); null for none. */
void Nuv_SetExitHook(void (*hook)());

#endif
