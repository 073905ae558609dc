#ifndef NUV_QNX_APPPATH_H
#define NUV_QNX_APPPATH_H

// Records the program's path once, from _cmdname; later calls and
// Nuv_GetAppPath return what the first one found.
void Nuv_RecordAppPath();

#endif
