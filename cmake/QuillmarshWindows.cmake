# Windows-only build settings, included by the root CMakeLists when the target
# system is Windows (cross-compiled with mingw-w64: see
# cmake/toolchains/mingw-w64-x86_64.cmake and scripts/build-windows.sh).
# Everything that differs between the platforms lives here; the plug-in's own
# code is the same on both.

if(NOT MINGW)
    message(FATAL_ERROR "The Windows build is set up for mingw-w64 only.")
endif()

option(QUILLMARSH_BUILD_WINDOWS_SMOKE_TEST
    "Build the console program that loads the Windows bundle and checks it (run it under Wine)" OFF)

# A host loads the plug-in into its own process: the bundle may depend on
# nothing but Windows' own DLLs, so the compiler's runtime (libgcc, libstdc++,
# winpthread) and every library are linked in statically.
foreach(kind EXE SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " -static")
endforeach()

# mingw-w64's GCC does not align the stack beyond 16 bytes, so AVX and AVX-512
# spills with aligned moves could fault; the assembler turns every aligned
# vector move into an unaligned one (same speed on aligned data).
string(APPEND CMAKE_C_FLAGS " -Wa,-muse-unaligned-vector-move")
string(APPEND CMAKE_CXX_FLAGS " -Wa,-muse-unaligned-vector-move")

# Debian's JUCE has its bundled zlib, libpng and libjpeg removed and includes
# the system headers instead. Only static archives are taken (mingw-w64 also
# ships zlib as a DLL import library, which would add zlib1.dll to the imports).
# libpng and libjpeg are not packaged for mingw-w64 by Debian: the build script
# builds them into a prefix that it puts on CMAKE_FIND_ROOT_PATH.
set(quillmarsh_saved_suffixes "${CMAKE_FIND_LIBRARY_SUFFIXES}")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
set(CMAKE_FIND_LIBRARY_SUFFIXES "${quillmarsh_saved_suffixes}")

add_library(quillmarsh_windows_image_codecs INTERFACE)
target_link_libraries(quillmarsh_windows_image_codecs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# JUCE draws text through DirectWrite only when built with MSVC; with mingw-w64
# it falls back to GDI (and would warn about it in every build).
set(QUILLMARSH_WINDOWS_JUCE_DEFINITIONS JUCE_USE_DIRECTWRITE=0)

# The shared code compiles juce_graphics (which reads the codec headers) and
# hands the archives on to the VST3 wrapper that links it.
target_link_libraries(Quillmarsh PUBLIC quillmarsh_windows_image_codecs)
target_compile_definitions(Quillmarsh PUBLIC ${QUILLMARSH_WINDOWS_JUCE_DEFINITIONS})

if(QUILLMARSH_BUILD_WINDOWS_SMOKE_TEST)
    add_subdirectory(tests/windows)
endif()
