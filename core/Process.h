#ifndef NUV_CORE_PROCESS_H
#define NUV_CORE_PROCESS_H

/* Ends the process with the given exit status (0 unless told otherwise) once
   every output stream is flushed.
   Destructors and exit handlers do not run: other threads of the game may
   still be using what they would tear down. */
[[noreturn]] void Nuv_ExitProcess(int status = 0);

#endif
