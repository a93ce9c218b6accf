# Warnings for our own targets only; third-party code is never affected.
# (-Wnull-dereference is left out: at -O2 and above it fires inside Qt's own headers.)
add_library(vkm_warnings INTERFACE)
if(MSVC)
  target_compile_options(vkm_warnings INTERFACE /W4 /WX /utf-8)
else()
  target_compile_options(vkm_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    -Werror)
  # GCC 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(vkm_warnings INTERFACE -Wno-restrict)
  endif()
endif()
