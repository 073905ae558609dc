#ifndef NUV_PLATFORM_DESKTOP_VIEWER_H
#define NUV_PLATFORM_DESKTOP_VIEWER_H

#include <string>

namespace nuv_desktop {

// The title a viewer started by Configure gets.
std::string ViewerTitle();

} // namespace nuv_desktop

#endif
