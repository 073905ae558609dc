#ifndef BEKITS_SRC_LAYER_H
#define BEKITS_SRC_LAYER_H

// What the kits of the layer share among themselves.

#include <string>

namespace bekits {

// The host path of a path on the layer's root; relative paths unchanged.
std::string HostPath(const char* path);
// The program file's path on the root.
std::string AppPath();
// The current directory as a path on the root; empty when it lies outside.
std::string CurrentDirectory();

} // namespace bekits

#endif
