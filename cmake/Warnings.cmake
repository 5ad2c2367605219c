# Our own code builds with warnings as errors; third-party headers come in as system headers.
function(lineholds_warnings target)
  # -Wshadow: a local that hides a member or an outer name is how a write lands in the wrong place.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror
    -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports string concatenation at -O2/-O3 as overlapping memcpy (GCC bug 105329)
    # and, once precompiled headers inline more, as oversized or out-of-bounds copies: the
    # same family of false alarms. The sanitizer build checks bounds at run time.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds)
    if(LINEHOLDS_UNITY)
      # In a batch each source reads as an included file, so a class holding a file-local
      # type is reported although it stays within its own source.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
