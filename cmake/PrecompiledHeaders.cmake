# Precompiled headers for the trees clang builds (asan and fuzz): much of what
# clang spends on one of the project's files goes on parsing the standard
# headers, the same for each file. One target makes them once and every other
# target reads them from there. (GCC's precompiled headers, as big as these,
# load about as slowly as the headers parse, so the GCC trees go without.)
#
# A precompiled header serves only files compiled as it was: its maker carries
# no definitions beyond the tree-wide ones. The fuzz targets themselves, built
# with flags of their own, read the headers as text.

set(ATRIUM_PCH_DIR ${PROJECT_SOURCE_DIR}/cmake/pch)

add_library(atrium_pch OBJECT ${ATRIUM_PCH_DIR}/Empty.cpp)
target_precompile_headers(atrium_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${ATRIUM_PCH_DIR}/StandardLibrary.h>")
# Without the headers' times in it, the header ccache hands out from another
# checkout is taken as it is.
target_compile_options(atrium_pch PRIVATE "SHELL:-Xclang -fno-pch-timestamp")

# Every target below dir that compiles C++, but the fuzz targets.
function(atrium_use_precompiled_headers dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    atrium_use_precompiled_headers(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT target STREQUAL "atrium_pch" AND NOT source_dir MATCHES "/tests/fuzz$")
      target_precompile_headers(${target} REUSE_FROM atrium_pch)
    endif()
  endforeach()
endfunction()
