# Checks on a finished Ninja build that every object file was compiled from the
# patched copy of JUCE's modules (cmake/QuillmarshPatchedJuce.cmake) and none
# from Debian's originals: by the headers and sources each object actually
# included, as the compiler recorded them for Ninja. Also checks that the copy
# carries every patch.
#
#   cmake -DNINJA=... -DBUILD_DIR=... -DORIGINAL=<Debian's modules folder>
#         -DCOPY=<the patched copy> -DPATCH_PROGRAM=... -DPATCHES=<a;b>
#         -P CheckPatchedJuceModules.cmake

foreach(argument NINJA BUILD_DIR ORIGINAL COPY PATCH_PROGRAM PATCHES)
    if(NOT DEFINED ${argument} OR "${${argument}}" STREQUAL "")
        message(FATAL_ERROR "${argument} is not given")
    endif()
endforeach()

# The object files of the build as it stands now (older ones may linger in
# Ninja's log).
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t targets all
                RESULT_VARIABLE result OUTPUT_VARIABLE targets ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja -t targets failed: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+\\.o(bj)?: C(XX)?_COMPILER__" compiled "${targets}")
list(TRANSFORM compiled REPLACE ": C(XX)?_COMPILER__$" "")
list(LENGTH compiled object_count)
if(object_count EQUAL 0)
    message(FATAL_ERROR "the build has no object files")
endif()

execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t deps ${compiled}
                RESULT_VARIABLE result OUTPUT_VARIABLE deps ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja -t deps failed: ${errors}")
endif()

string(REGEX MATCHALL "[^\n]+: deps not found" unbuilt "${deps}")
if(unbuilt)
    list(JOIN unbuilt "\n  " unbuilt)
    message(FATAL_ERROR "objects not built (build everything first):\n  ${unbuilt}")
endif()

string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" original_pattern "${ORIGINAL}")
string(REGEX MATCHALL "\n    ${original_pattern}/[^\n]+" from_original "${deps}")
if(from_original)
    list(REMOVE_DUPLICATES from_original)
    list(JOIN from_original "" from_original)
    message(FATAL_ERROR "objects include files from ${ORIGINAL} rather than the patched copy:${from_original}")
endif()

foreach(patched_file juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
                     juce_audio_processors/format_types/juce_VST3Common.h)
    string(FIND "${deps}" "\n    ${COPY}/${patched_file}\n" found)
    if(found LESS 0)
        message(FATAL_ERROR "no object includes ${COPY}/${patched_file}")
    endif()
endforeach()

foreach(patch IN LISTS PATCHES)
    execute_process(COMMAND "${PATCH_PROGRAM}" -p1 --reverse --dry-run --batch --fuzz=0 -d "${COPY}" -i "${patch}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${COPY} does not carry ${patch}:\n${output}")
    endif()
endforeach()

message(STATUS "${object_count} objects: JUCE only from ${COPY}")
