# The installed libraries, and JUCE compiled once for everything that links it.

find_package(PkgConfig REQUIRED)
find_package(JUCE CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)

pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(RLOTTIE REQUIRED IMPORTED_TARGET rlottie)

# The archive that tools/windows-libraries takes its sources from serves none of Rubber Band's, so on Windows it is linked
# only if it is found, and without it the time stretcher's engine is SoundTouch (dsp/stretch). Elsewhere SoundTouch is
# linked by the tests alone, which hold its engine to what Rubber Band's does.
if(WIN32)
    pkg_check_modules(RUBBERBAND IMPORTED_TARGET rubberband)

    if(NOT TARGET PkgConfig::RUBBERBAND)
        add_library(PkgConfig::RUBBERBAND INTERFACE IMPORTED)
    endif()
else()
    pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
endif()
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac libjpeg libpng ogg vorbis vorbisenc vorbisfile zlib)

# FFTW's planner is global state. Linked statically and hidden, it is not shared with the host or other plug-ins.
find_library(FFTW_LIBRARY NAMES libfftw3f.a fftw3f REQUIRED)
add_library(vexa_fftw INTERFACE)
target_link_libraries(vexa_fftw INTERFACE "${FFTW_LIBRARY}")

set(juce_modules
    juce_core juce_events juce_data_structures juce_cryptography juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp juce_osc)

# vexa_mend_juce_module(<module> FILE <file> TARGET <target> SOURCE <source> [REQUIRED] REPLACE <text> <mended text>...)
#
# Builds a JUCE module's target from a copy of the module in which one file is mended. Each pair after REPLACE is a text
# of JUCE's and the one that takes its place. A JUCE that holds none of them is built as it stands, as one that has mended
# it already would be; with REQUIRED, every text must be found, or configuring stops. The texts are read one argument at
# a time, since C++ is full of semicolons.
function(vexa_mend_juce_module module FILE file TARGET target SOURCE source)
    set(copy "${CMAKE_BINARY_DIR}/juce_modules/${module}")
    file(READ "${JUCE_MODULES_DIR}/${module}/${file}" original)
    set(mended "${original}")
    set(required OFF)
    set(index 7)

    if(ARGV7 STREQUAL "REQUIRED")
        set(required ON)
        set(index 8)
    endif()

    math(EXPR index "${index} + 1") # past REPLACE

    while(index LESS ARGC)
        math(EXPR next "${index} + 1")
        string(FIND "${mended}" "${ARGV${index}}" found)

        if(found EQUAL -1 AND required)
            message(FATAL_ERROR "${module}/${file} is not the one whose mend was written; it lacks:\n${ARGV${index}}")
        endif()

        string(REPLACE "${ARGV${index}}" "${ARGV${next}}" mended "${mended}")
        math(EXPR index "${index} + 2")
    endwhile()

    if(mended STREQUAL original)
        return()
    endif()

    # A module may have several files mended, each by a call of its own: the copy leaves out every one of them, so that
    # the copy for one mend does not put JUCE's text back over another's.
    cmake_path(GET file FILENAME name)
    set_property(GLOBAL APPEND PROPERTY vexa_mended_${module} "${name}")
    get_property(mended_names GLOBAL PROPERTY vexa_mended_${module})
    set(excluded)
    foreach(mended_name IN LISTS mended_names)
        list(APPEND excluded PATTERN "${mended_name}" EXCLUDE)
    endforeach()
    file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${CMAKE_BINARY_DIR}/juce_modules" ${excluded})

    # Written only when it changes, so that configuring again rebuilds nothing.
    set(written "")
    if(EXISTS "${copy}/${file}")
        file(READ "${copy}/${file}" written)
    endif()
    if(NOT written STREQUAL mended)
        file(WRITE "${copy}/${file}" "${mended}")
    endif()

    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${copy}/${source}")
endfunction()

# JUCE 7.0.5 never frees the visual that GLX gives it for each OpenGL context.
vexa_mend_juce_module(juce_opengl FILE native/juce_OpenGL_linux_X11.h TARGET juce_opengl SOURCE juce_opengl.cpp REPLACE
    "auto visual = glXGetVisualFromFBConfig (display, *bestConfig);"
    "const auto visual = makeXFreePtr (glXGetVisualFromFBConfig (display, *bestConfig));")

# A thread that asks JUCE 7.0.5 for the message manager's lock skips its wait for the event that the message thread
# signals once the flag that it sets first is already set, and may then let the lock go, and the event with it, while the
# message thread is still signalling it: the host's thread, that lets a plug-in's instance go under that lock, had its
# stack written by the plug-in's message thread after it had gone on. The event is waited for each time, as the flag
# comes with a signal each time, so the lock outlives the signal.
vexa_mend_juce_module(juce_events FILE messages/juce_MessageManager.cpp TARGET juce_events SOURCE juce_events.cpp REQUIRED REPLACE
[=[        while (abortWait.get() == 0)
            lockedEvent.wait (-1);]=]
[=[        do
            lockedEvent.wait (-1);
        while (abortWait.get() == 0);]=])

# JUCE takes an unset DISPLAY for ":0" as soon as anything makes its window system, which a plug-in's message thread
# does as the host makes the first instance. The server there may be another user's, or a test's that goes away and takes
# with it a host that has no display of its own. Where no display is named there is none: the plug-in plays, saves and
# restores as ever, and has no window to show.
vexa_mend_juce_module(juce_gui_basics FILE native/x11/juce_linux_XWindowSystem.cpp TARGET juce_gui_basics
    SOURCE juce_gui_basics.cpp REQUIRED REPLACE
[=[    if (displayName.isEmpty())
        displayName = ":0.0";]=]
[=[    if (displayName.isEmpty())
        return false;]=])

# JUCE's VST3 wrapper takes the length in front of the trailer of a saved state on trust, reads the block that it claims
# with a reader that believes every count, and may read past the end of the bytes while it looks for the trailer. A host
# restores sessions and presets that may be damaged, so every length is checked against the bytes that are there, and a
# block that does not fit is left out. It also lets a process call that comes while the host sets it up, turns it on or
# off or lets it go use what that call frees and remakes.
include("${CMAKE_CURRENT_LIST_DIR}/MendedVst3Wrapper.cmake")

# JUCE's VST2 wrapper keeps a rate or block size that a host sends while the plug-in is on until it is next turned on,
# and lets a process call that comes while the host turns it on or off use what the turn remakes.
include("${CMAKE_CURRENT_LIST_DIR}/MendedVst2Wrapper.cmake")

add_library(vexa_juce STATIC)
target_link_libraries(vexa_juce PRIVATE ${juce_modules} PUBLIC PkgConfig::CODECS)

target_compile_definitions(vexa_juce
    PRIVATE
        JUCE_DISABLE_JUCE_VERSION_PRINTING=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_JACK=0
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_MODAL_LOOPS_PERMITTED=1 # for tests; the layer check keeps them out of src/
        JUCE_PLUGINHOST_VST3=1
        JUCE_USE_CURL=1
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_WEB_BROWSER=0
        $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
    INTERFACE
        $<TARGET_PROPERTY:vexa_juce,COMPILE_DEFINITIONS>)

target_include_directories(vexa_juce SYSTEM INTERFACE
    "${JUCE_MODULES_DIR}" "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

if(NOT MSVC)
    target_compile_options(vexa_juce PRIVATE -w $<$<CONFIG:Debug>:-O1>)

    # JUCE's rasteriser shifts negative values and its arrays copy from null with a count of 0.
    if(VEXA_SANITIZERS MATCHES undefined)
        target_compile_options(vexa_juce PRIVATE -fno-sanitize=undefined)
    endif()
endif()

set(VEXA_COMMON_HEADERS
    <algorithm> <array> <atomic> <bitset> <cmath> <condition_variable> <functional> <map> <memory> <mutex> <numbers>
    <optional> <span> <string_view> <thread> <unordered_map> <variant> <vector>
    <juce_audio_utils/juce_audio_utils.h> <juce_dsp/juce_dsp.h>)
