#ifndef BEKITS_SRC_LAYER_H
#define BEKITS_SRC_LAYER_H

// What the kits of the layer share among themselves.

#include <new>
#include <string>

#include "SupportDefs.h"

namespace bekits {

// Runs body, whose work allocates; memory that runs out in it gives
// failure instead of an exception leaving the kits.
template <typename Result, typename Body> Result NoThrow(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

// The program file's path into out (size bytes); false when it is not
// known or does not fit.
bool AppPath(char* out, size_t size);
// The mounted volume at index (0 is the boot volume): false when there is
// none; name and path may be null.
bool VolumeAt(int32 index, std::string* name, std::string* path);

} // namespace bekits

#endif
