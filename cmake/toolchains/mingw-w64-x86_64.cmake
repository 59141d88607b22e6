# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the "-posix"
# compilers: their C++ runtime has std::thread and std::mutex, which JUCE needs).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake ...
#
# Libraries built for Windows outside the sysroot (the image codecs) are found
# by naming their prefix in CMAKE_FIND_ROOT_PATH on the command line.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLMARSH_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${QUILLMARSH_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMARSH_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${QUILLMARSH_MINGW_TRIPLET}-windres)
set(CMAKE_AR           /usr/bin/${QUILLMARSH_MINGW_TRIPLET}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB       /usr/bin/${QUILLMARSH_MINGW_TRIPLET}-ranlib CACHE FILEPATH "Ranlib")

# Headers and libraries come only from the Windows sysroot and the prefixes the
# caller names, never from the build machine's own; programs (JUCE's juceaide)
# and CMake packages (JUCE itself) do come from the build machine.
# (list(FIND) rather than IN_LIST: projects with old policies use this file too.)
list(FIND CMAKE_FIND_ROOT_PATH /usr/${QUILLMARSH_MINGW_TRIPLET} quillmarsh_sysroot_index)
if(quillmarsh_sysroot_index EQUAL -1)
    list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUILLMARSH_MINGW_TRIPLET})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
