#ifndef BEKITS_SRC_LAYER_H
#define BEKITS_SRC_LAYER_H

// What the kits of the layer share among themselves.

#include <string>

#include "SupportDefs.h"

namespace bekits {

// The program file's path.
std::string AppPath();
// The mounted volume at index (0 is the boot volume): false when there is
// none; name and path may be null.
bool VolumeAt(int32 index, std::string* name, std::string* path);

} // namespace bekits

#endif
