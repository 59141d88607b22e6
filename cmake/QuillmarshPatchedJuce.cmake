# JUCE's modules compiled from a patched copy in the build tree.
#
# Included by the root CMakeLists right after find_package(JUCE). Debian's JUCE
# 7.0.5 has faults in its VST3 plug-in wrapper that real hosts run into; the
# patches in cmake/juce-patches/ mend them (their headers say how, the README
# says why). This copies the modules that find_package(JUCE) found into
# <build>/juce-modules, applies the patches there, and points every JUCE module
# target at the copy. Every target that links a JUCE module (the plug-in, the
# test plug-in, the test host, the benchmarks, the Windows build) then compiles
# the patched sources and headers only, never a mix with the originals.
#
# Configure stops with an error when a patch does not apply cleanly (no fuzz),
# so a different JUCE can never build silently without the fixes. The copy is
# made again only when the patches or the original modules change.

function(quillmarsh_prepare_patched_juce_modules original copy patches out_changed)
    # What the copy is made from: Debian's module files (names and times, so
    # that an update of the package is noticed) and the patches.
    set(origin "modules ${original}\nJUCE ${JUCE_VERSION}\n")
    file(GLOB_RECURSE original_files LIST_DIRECTORIES FALSE RELATIVE "${original}" "${original}/*")
    list(SORT original_files)
    set(listing "")
    foreach(file IN LISTS original_files)
        file(TIMESTAMP "${original}/${file}" time "%s" UTC)
        string(APPEND listing "${file} ${time}\n")
    endforeach()
    string(SHA256 listing_hash "${listing}")
    string(APPEND origin "files ${listing_hash}\n")

    set(description "${origin}")
    set(patched_files "")
    foreach(patch IN LISTS patches)
        file(SHA256 "${patch}" hash)
        get_filename_component(name "${patch}" NAME)
        string(APPEND description "patch ${name} ${hash}\n")
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")
        list(TRANSFORM targets REPLACE "^\\+\\+\\+ b/([^\t\r]+).*$" "\\1")
        list(APPEND patched_files ${targets})
    endforeach()
    list(REMOVE_DUPLICATES patched_files)
    foreach(file IN LISTS patched_files)
        string(APPEND description "patched ${file}\n")
    endforeach()

    set(stamp "${copy}.stamp")
    set(previous "")
    if(EXISTS "${stamp}" AND IS_DIRECTORY "${copy}")
        file(READ "${stamp}" previous)
        if(previous STREQUAL description)
            set(${out_changed} FALSE PARENT_SCOPE)
            return()
        endif()
    endif()

    # Made beside the current copy, which stays until the new one is complete:
    # when a patch fails, the earlier copy and its objects remain, and putting
    # the patch right again rebuilds nothing.
    set(staging "${copy}.staging")
    file(REMOVE_RECURSE "${staging}")
    file(COPY "${original}/" DESTINATION "${staging}")

    # file(COPY) keeps the originals' times, older than the objects compiled
    # from an earlier copy. A file that earlier patches changed goes back to its
    # original text here, and must look newer than those objects so that they
    # are rebuilt (the files patched now get new times from patch). When the
    # originals changed, or nothing is known of an earlier copy, every file must.
    string(FIND "${previous}" "${origin}" same_origin)
    if(same_origin EQUAL 0)
        string(REGEX MATCHALL "patched [^\n]+" to_touch "${previous}")
        list(TRANSFORM to_touch REPLACE "^patched " "${staging}/")
    else()
        file(GLOB_RECURSE to_touch LIST_DIRECTORIES FALSE "${staging}/*")
    endif()
    if(to_touch)
        file(TOUCH_NOCREATE ${to_touch})
    endif()

    foreach(patch IN LISTS patches)
        set(patch_command "${QUILLMARSH_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0
                          --no-backup-if-mismatch -d "${staging}" -i "${patch}")
        execute_process(COMMAND ${patch_command} --dry-run
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${staging}")
            message(FATAL_ERROR
                "The JUCE patch ${patch} does not apply cleanly to the JUCE modules in "
                "${original} (JUCE ${JUCE_VERSION}); the build needs its fixes. patch says:\n${output}\n"
                "Check whether this JUCE still has the faults the patch's header describes: "
                "bring the patch up to date with it, or delete the hunks it no longer needs.")
        endif()
        execute_process(COMMAND ${patch_command}
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${staging}")
            message(FATAL_ERROR "Applying ${patch} to the copy of JUCE's modules failed:\n${output}")
        endif()
    endforeach()

    file(REMOVE "${stamp}")
    file(REMOVE_RECURSE "${copy}")
    file(RENAME "${staging}" "${copy}")
    file(WRITE "${stamp}" "${description}")
    set(${out_changed} TRUE PARENT_SCOPE)
endfunction()

# Points the JUCE module targets that find_package(JUCE) made (interface
# libraries carrying the modules' source files and include folders) at the copy.
function(quillmarsh_retarget_juce_modules original copy)
    get_property(targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    set(properties
        INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
        INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS
        INTERFACE_LINK_LIBRARIES INTERFACE_LINK_DIRECTORIES INTERFACE_LINK_OPTIONS
        INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_PATH)
    set(retargeted 0)

    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        foreach(property IN LISTS properties)
            get_target_property(value ${target} ${property})
            # (also inside generator expressions, as in juce_vst3_headers)
            string(FIND "${value}" "${original}" found)
            if(found GREATER_EQUAL 0)
                string(REPLACE "${original}" "${copy}" value "${value}")
                set_property(TARGET ${target} PROPERTY ${property} "${value}")
                math(EXPR retargeted "${retargeted} + 1")
            endif()
        endforeach()
    endforeach()

    if(NOT TARGET juce_audio_plugin_client_VST3 OR retargeted EQUAL 0)
        message(FATAL_ERROR "Found no JUCE module targets to compile from ${copy}: "
                            "include this file right after find_package(JUCE).")
    endif()
endfunction()

find_program(QUILLMARSH_PATCH_PROGRAM patch)
if(NOT QUILLMARSH_PATCH_PROGRAM)
    message(FATAL_ERROR "The build patches JUCE's modules and needs the 'patch' program "
                        "(scripts/install-packages.sh build installs it).")
endif()

file(GLOB QUILLMARSH_JUCE_PATCHES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT QUILLMARSH_JUCE_PATCHES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLMARSH_JUCE_PATCHES})

set(QUILLMARSH_JUCE_ORIGINAL_MODULES_DIR "${JUCE_MODULES_DIR}")
set(QUILLMARSH_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules")

quillmarsh_prepare_patched_juce_modules("${QUILLMARSH_JUCE_ORIGINAL_MODULES_DIR}" "${QUILLMARSH_JUCE_MODULES_DIR}"
                                        "${QUILLMARSH_JUCE_PATCHES}" quillmarsh_juce_copy_changed)
if(quillmarsh_juce_copy_changed)
    message(STATUS "JUCE modules: patched copy made in ${QUILLMARSH_JUCE_MODULES_DIR}")
endif()

quillmarsh_retarget_juce_modules("${QUILLMARSH_JUCE_ORIGINAL_MODULES_DIR}" "${QUILLMARSH_JUCE_MODULES_DIR}")
