# The drawing sources, one list per object library. drawing/CMakeLists.txt
# builds the library from them; tests/i386 builds them again for 32-bit x86.
set(nuv_drawing_sources
  ${CMAKE_CURRENT_LIST_DIR}/PixmapC.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FillArea.cpp)
set(nuv_drawing_x86_sources
  ${CMAKE_CURRENT_LIST_DIR}/x86/PixmapX86.cpp)
set(nuv_drawing_linux_sources
  ${CMAKE_CURRENT_LIST_DIR}/linux/PixmapTable.cpp)
set(nuv_drawing_qnx_sources
  ${CMAKE_CURRENT_LIST_DIR}/qnx/PixmapTable.cpp)
