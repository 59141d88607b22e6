# Settings shared by every target that compiles JUCE modules in this project.

set(QUILLMARSH_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # Debian's JUCE ships without the bundled FLAC and Ogg Vorbis codecs.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# Lets a plain executable compile against a static library that was built from
# JUCE modules (the plug-in's shared code, or the test host) and link it, without
# compiling the JUCE modules a second time.
function(quillmarsh_use_juce_library consumer library)
    target_link_libraries(${consumer} PRIVATE ${library})
    target_include_directories(${consumer} PRIVATE
        $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE
        $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_compile_options(${consumer} PRIVATE
        $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>)
endfunction()

# Warnings for this project's own files only: the JUCE module sources compiled
# into the same targets are not ours to fix.
set(QUILLMARSH_WARNING_OPTIONS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align
    -Wno-implicit-fallthrough -Wno-maybe-uninitialized -Wno-ignored-qualifiers
    -Wswitch-enum -Wredundant-decls -Wshadow -Woverloaded-virtual -Wreorder
    -Wzero-as-null-pointer-constant)

# Adds this project's own source files to a target, with the warnings above.
function(quillmarsh_sources target)
    target_sources(${target} PRIVATE ${ARGN})
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS "${QUILLMARSH_WARNING_OPTIONS}")
    endif()
endfunction()
