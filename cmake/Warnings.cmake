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
endif()
