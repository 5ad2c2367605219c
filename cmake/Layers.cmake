# The layers, bottom to top. A folder may include and link only the folders before
# it here; widgets, editor and server have their places before they exist.
set(LINEHOLDS_LAYERS engine platform framework services app battle features widgets screens editor scenes main server
    tools)

# A layer compiles against an include root of its own: a folder in the build tree that
# holds links to the source folders the layer may see and to no others. An include of
# a folder above (or of one beside it that sits higher) then fails to compile with
# "No such file or directory" instead of building.
function(lineholds_layer_root layer out)
  list(FIND LINEHOLDS_LAYERS ${layer} index)
  if(index EQUAL -1)
    message(FATAL_ERROR "${layer} is not in LINEHOLDS_LAYERS")
  endif()
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  set(visible "")
  foreach(i RANGE ${index})
    list(GET LINEHOLDS_LAYERS ${i} seen)
    list(APPEND visible ${seen})
    if(NOT IS_SYMLINK ${root}/${seen})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
    endif()
  endforeach()
  # A link left from an older order would let the layer see too much.
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry IN_LIST visible)
      file(REMOVE ${root}/${entry})
    endif()
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The library of one layer, made from its SOURCES: its include root (passed on to
# whoever links it), the library of the layer below linked in, the warnings and the
# shared precompiled header (NO_SHARED_PCH: the layer compiles with definitions of its
# own, such as SDL's, that the shared header was not made with). Layers are made
# bottom to top.
function(lineholds_layer_library target layer)
  cmake_parse_arguments(LAYER "NO_SHARED_PCH" "" "SOURCES" ${ARGN})
  list(FIND LINEHOLDS_LAYERS ${layer} index)
  get_property(below GLOBAL PROPERTY LINEHOLDS_TOP_LAYER_TARGET)
  get_property(belowIndex GLOBAL PROPERTY LINEHOLDS_TOP_LAYER_INDEX)
  if(below AND NOT index GREATER belowIndex)
    message(FATAL_ERROR "layer ${layer} is made after a layer above it")
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  lineholds_layer_root(${layer} root)
  target_include_directories(${target} PUBLIC ${root})
  if(below)
    target_link_libraries(${target} PUBLIC ${below})
  endif()
  lineholds_warnings(${target})
  if(LINEHOLDS_PCH AND NOT LAYER_NO_SHARED_PCH)
    get_property(pch GLOBAL PROPERTY LINEHOLDS_PCH_TARGET)
    if(pch)
      target_precompile_headers(${target} REUSE_FROM ${pch})
    else()
      target_precompile_headers(${target} PRIVATE ${LINEHOLDS_PCH_HEADERS})
      set_property(GLOBAL PROPERTY LINEHOLDS_PCH_TARGET ${target})
    endif()
  endif()
  set_property(GLOBAL PROPERTY LINEHOLDS_TOP_LAYER_TARGET ${target})
  set_property(GLOBAL PROPERTY LINEHOLDS_TOP_LAYER_INDEX ${index})
  set_property(GLOBAL PROPERTY LINEHOLDS_LAYER_TARGET_${layer} ${target})
endfunction()

# The library of a layer, for the tests and benchmarks that link it.
function(lineholds_layer_target layer out)
  get_property(target GLOBAL PROPERTY LINEHOLDS_LAYER_TARGET_${layer})
  set(${out} ${target} PARENT_SCOPE)
endfunction()
