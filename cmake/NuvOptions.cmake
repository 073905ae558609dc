include(GNUInstallDirs)

# Warnings and sanitizers shared by every target of the project.
add_library(nuv_warnings INTERFACE)
target_compile_options(nuv_warnings INTERFACE -Wall -Wextra)

if(NUV_SANITIZE)
  add_compile_options(-fsanitize=${NUV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${NUV_SANITIZE})
endif()

# The public headers, usable from C and C++.
add_library(nuv_headers INTERFACE)
target_include_directories(nuv_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:include>)


# nuv_add_objects(name DELIVERABLES Linux ... SOURCES ...): an object library
# of library code, compiled with hidden visibility and the project's warnings,
# and counted into each named deliverable. Link its dependencies with
# target_link_libraries(name PUBLIC ...): they reach the deliverable too.
function(nuv_add_objects name)
  cmake_parse_arguments(ARG "" "" "DELIVERABLES;SOURCES" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC nuv_headers Threads::Threads PRIVATE nuv_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(deliverable IN LISTS ARG_DELIVERABLES)
    set_property(GLOBAL APPEND PROPERTY NUV_OBJECTS_${deliverable} ${name})
  endforeach()
endfunction()

# nuv_write_version_script(platform file): a linker version script that
# exports the names listed in exports/<platform>/*.txt and hides everything
# else, such as the standard library's template instances.
function(nuv_write_version_script platform file)
  file(GLOB lists ${PROJECT_SOURCE_DIR}/exports/${platform}/*.txt)
  set(c_names "")
  set(cxx_names "")
  foreach(list IN LISTS lists)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    file(STRINGS ${list} names REGEX "^[^#]")
    foreach(name IN LISTS names)
      if(name MATCHES "[:(]")
        string(APPEND cxx_names "    \"${name}\";\n")
      else()
        string(APPEND c_names "    ${name};\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${file}.tmp "{\n  global:\n${c_names}    extern \"C++\" {\n${cxx_names}    };\n  local: *;\n};\n")
  file(COPY_FILE ${file}.tmp ${file} ONLY_IF_DIFFERENT)
endfunction()

# nuv_add_deliverable(Linux): the shared library libNuvLib_<platform>.so.
function(nuv_add_deliverable platform)
  get_property(parts GLOBAL PROPERTY NUV_OBJECTS_${platform})
  set(target NuvLib_${platform})
  set(objects "")
  foreach(part IN LISTS parts)
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  add_library(${target} SHARED ${objects})
  target_link_libraries(${target} PRIVATE ${parts})
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  nuv_write_version_script(${platform} ${PROJECT_BINARY_DIR}/${target}.map)
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL
    -Wl,--version-script=${PROJECT_BINARY_DIR}/${target}.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/${target}.map)
  # Installed, a deliverable finds the stand-in layer it links in its own directory.
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0
    INSTALL_RPATH "$ORIGIN")
  add_library(NuvLib::${target} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY NUV_DELIVERABLES ${platform})
endfunction()
