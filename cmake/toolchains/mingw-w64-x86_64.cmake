# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads variant,
# whose libstdc++ has the full <thread> and <mutex>) and runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VKM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VKM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VKM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VKM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VKM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no MinGW runtime DLLs to ship beside them or find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test discovery and ctest start the executables through Wine, in a prefix of this build.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)
