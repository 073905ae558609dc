# Installs every deliverable that nuv_add_deliverable made, with its headers,
# a CMake package (NuvLib, with NuvLib::NuvLib_<platform> and NuvLib::NuvLib
# for the host's deliverable) and a pkg-config file per deliverable
# (NuvLib_<platform>, and NuvLib for the host's).
include(CMakePackageConfigHelpers)

# The deliverable of the platform being built for.
if(CMAKE_SYSTEM_NAME STREQUAL "QNX")
  set(nuv_host QNX)
elseif(CMAKE_SYSTEM_NAME MATCHES "^(BeOS|Haiku)$")
  set(nuv_host BeOS)
else()
  set(nuv_host Linux)
endif()
set(NUV_HOST_DELIVERABLE ${nuv_host} CACHE STRING
  "Deliverable that NuvLib::NuvLib and the NuvLib pkg-config name stand for")

get_property(nuv_platforms GLOBAL PROPERTY NUV_DELIVERABLES)
set(nuv_targets "")
foreach(platform IN LISTS nuv_platforms)
  list(APPEND nuv_targets NuvLib_${platform})
endforeach()
if(TARGET NuvLib_${NUV_HOST_DELIVERABLE} AND NOT TARGET NuvLib::NuvLib)
  add_library(NuvLib::NuvLib ALIAS NuvLib_${NUV_HOST_DELIVERABLE})
endif()

set(nuv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/NuvLib)
install(TARGETS ${nuv_targets} EXPORT NuvLibTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT NuvLibTargets NAMESPACE NuvLib:: DESTINATION ${nuv_cmake_dir})
configure_file(${CMAKE_CURRENT_LIST_DIR}/NuvLibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/NuvLibConfig.cmake @ONLY)
# 0.x releases are compatible within a minor version only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/NuvLibConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/NuvLibConfig.cmake ${PROJECT_BINARY_DIR}/NuvLibConfigVersion.cmake
  DESTINATION ${nuv_cmake_dir})

# From <libdir>/pkgconfig back up to the prefix.
file(RELATIVE_PATH NUV_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(nuv_pc_descriptions_Linux "Linux (X11, ALSA, libmikmod)")
set(nuv_pc_descriptions_BeOS "BeOS")
set(nuv_pc_descriptions_QNX "QNX (Photon, QSA, libmikmod)")
function(nuv_install_pc name description body)
  set(NUV_PC_NAME ${name})
  set(NUV_PC_DESCRIPTION ${description})
  set(NUV_PC_BODY ${body})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/NuvLib.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
foreach(platform IN LISTS nuv_platforms)
  # The compile definitions a game of that deliverable needs, as its CMake
  # target gives them (NUV_PLATFORM_QNX, NUV_PLATFORM_BEOS).
  get_target_property(nuv_pc_defines NuvLib_${platform} INTERFACE_COMPILE_DEFINITIONS)
  set(nuv_pc_cflags "-I\${includedir}")
  if(nuv_pc_defines)
    foreach(define IN LISTS nuv_pc_defines)
      string(APPEND nuv_pc_cflags " -D${define}")
    endforeach()
  endif()
  nuv_install_pc(NuvLib_${platform} "${nuv_pc_descriptions_${platform}}"
    "Libs: -L\${libdir} -lNuvLib_${platform}\nCflags: ${nuv_pc_cflags}")
endforeach()
if(TARGET NuvLib_${NUV_HOST_DELIVERABLE})
  nuv_install_pc(NuvLib "the deliverable of this platform (${NUV_HOST_DELIVERABLE})"
    "Requires: NuvLib_${NUV_HOST_DELIVERABLE}")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The HTML reference, built only on request: cmake --build <dir> --target docs
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
    COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "HTML reference in ${PROJECT_BINARY_DIR}/docs/html/index.html"
    VERBATIM)
endif()
