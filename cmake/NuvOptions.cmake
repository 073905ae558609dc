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

# nuv_add_deliverable(Linux): the shared library libNuvLib_<platform>.so.
function(nuv_add_deliverable platform)
  get_property(parts GLOBAL PROPERTY NUV_OBJECTS_${platform})
  set(target NuvLib_${platform})
  set(objects "")
  foreach(part IN LISTS parts)
    list(APPEND objects $<TARGET_OBJECTS:${part}>)
  endforeach()
  add_library(${target} SHARED ${objects})
  target_link_libraries(${target} PUBLIC nuv_headers PRIVATE ${parts})
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION 0)
  add_library(NuvLib::${target} ALIAS ${target})
endfunction()
