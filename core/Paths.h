#ifndef NUV_CORE_PATHS_H
#define NUV_CORE_PATHS_H

/* What the shared path functions need from each platform, and what they
   offer to the platforms' own. */

/* Creates one directory with permission bits 0777, as mkdir does: 0, or -1
   with errno set. */
int Nuv_MakeOneDirectory(const char* path);

/* dst holds the settings root and a trailing '/': appends dirName, makes
   that directory (ignoring the result), then appends "/" and fileName. */
void Nuv_FinishConfigPath(char* dst, const char* dirName, const char* fileName);

#endif
