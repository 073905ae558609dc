# The screen sources that every deliverable compiles against its own screen
# record: display/CMakeLists.txt builds them for the Linux layout (shared
# by BeOS), qnx/CMakeLists.txt again for the QNX one.
set(nuv_display_common_sources
  ${CMAKE_CURRENT_LIST_DIR}/KeyTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenCommon.cpp)
