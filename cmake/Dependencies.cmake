# The installed libraries, and JUCE compiled once for everything that links it.

find_package(PkgConfig REQUIRED)
find_package(JUCE CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)

pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(RLOTTIE REQUIRED IMPORTED_TARGET rlottie)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac libjpeg libpng ogg vorbis vorbisenc vorbisfile zlib)

# FFTW's planner is global state. Linked statically and hidden, it is not shared with the host or other plug-ins.
find_library(FFTW_LIBRARY NAMES libfftw3f.a fftw3f REQUIRED)
add_library(vexa_fftw INTERFACE)
target_link_libraries(vexa_fftw INTERFACE "${FFTW_LIBRARY}")

set(juce_modules
    juce_core juce_events juce_data_structures juce_cryptography juce_graphics juce_gui_basics juce_gui_extra juce_opengl
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils juce_dsp juce_osc)

# JUCE 7.0.5 never frees the visual that GLX gives it for each OpenGL context. Its OpenGL module is built from a copy
# with that mended; a JUCE that frees it already is built as it stands.
set(juce_opengl_copy "${CMAKE_BINARY_DIR}/juce_modules/juce_opengl")
set(juce_opengl_native native/juce_OpenGL_linux_X11.h)
file(READ "${JUCE_MODULES_DIR}/juce_opengl/${juce_opengl_native}" juce_opengl_context)
string(REPLACE "auto visual = glXGetVisualFromFBConfig (display, *bestConfig);"
    "const auto visual = makeXFreePtr (glXGetVisualFromFBConfig (display, *bestConfig));"
    juce_opengl_mended "${juce_opengl_context}")

if(NOT juce_opengl_mended STREQUAL juce_opengl_context)
    file(COPY "${JUCE_MODULES_DIR}/juce_opengl" DESTINATION "${CMAKE_BINARY_DIR}/juce_modules" PATTERN "juce_OpenGL_linux_X11.h" EXCLUDE)

    # Written only when it changes, so that configuring again rebuilds nothing.
    set(juce_opengl_written "")
    if(EXISTS "${juce_opengl_copy}/${juce_opengl_native}")
        file(READ "${juce_opengl_copy}/${juce_opengl_native}" juce_opengl_written)
    endif()
    if(NOT juce_opengl_written STREQUAL juce_opengl_mended)
        file(WRITE "${juce_opengl_copy}/${juce_opengl_native}" "${juce_opengl_mended}")
    endif()

    set_property(TARGET juce_opengl PROPERTY INTERFACE_SOURCES "${juce_opengl_copy}/juce_opengl.cpp")
endif()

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
