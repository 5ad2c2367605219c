# Checks every #include of a layer folder against the order in Layers.cmake: a file
# in a layer's folder, or in that layer's tests (tests/<layer>/), may name only its
# own folder and the folders below. Each offending line is printed as
# "file:line: ..."; the check fails if there is one. Includes by a path that climbs
# out of the file's folder ("../") are refused too, since the include roots cannot
# see them. The test support in tests/ itself and the benchmarks may use any layer.
#
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
if(NOT SOURCE_DIR)
  set(SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)

set(problems 0)
list(LENGTH LINEHOLDS_LAYERS count)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  list(GET LINEHOLDS_LAYERS ${index} layer)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp
       ${SOURCE_DIR}/tests/${layer}/*.h ${SOURCE_DIR}/tests/${layer}/*.cpp)
  foreach(file IN LISTS files)
    # One list item per line: the characters a CMake list treats specially are
    # blanked first, as no include line needs them.
    file(READ ${SOURCE_DIR}/${file} content)
    string(REGEX REPLACE "[][;\\\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]*)[\">]")
        continue()
      endif()
      set(included ${CMAKE_MATCH_1})
      if(included MATCHES "(^|/)\\.\\./")
        message("${file}:${number}: ${layer} includes ${included} by a path out of its folder")
        math(EXPR problems "${problems} + 1")
        continue()
      endif()
      if(NOT included MATCHES "^([^/]+)/")
        continue()
      endif()
      list(FIND LINEHOLDS_LAYERS ${CMAKE_MATCH_1} target)
      if(target GREATER index)
        message("${file}:${number}: ${layer} may not include ${included}: ${CMAKE_MATCH_1} sits above ${layer}")
        math(EXPR problems "${problems} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) against the layer order (engine first, tools last)")
endif()
message("Every include follows the layer order.")
