#ifndef NUVLIB_H
#define NUVLIB_H

/* The whole interface of the library: include this one header.

   Doc comments. Every exported function and global carries a Doxygen block
   comment (opened by a slash and two stars) before its declaration: plain
   sentences, naming arguments as they are spelt, saying in this order what is
   relevant: what it does; its arguments; its result and what failure looks
   like; which thread may call it; who owns what; how the platforms differ
   (Linux, BeOS, QNX); whether it can end the process, and with which status.
   Internal headers keep short plain comments. `cmake --build <dir> --target
   docs` turns the public headers into an HTML reference. */
#include "NuvLib/Version.h"
#include "NuvLib/Core.h"
#include "NuvLib/Keys.h"
#include "NuvLib/Pixmap.h"
#include "NuvLib/Screen.h"
#include "NuvLib/Sound.h"

#endif
