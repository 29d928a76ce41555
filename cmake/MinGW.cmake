# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX thread model, for std::thread).
# The libraries come from tools/windows-libraries, which builds them into build/windows-libraries.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEXA_WINDOWS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEXA_WINDOWS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXA_WINDOWS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXA_WINDOWS_TRIPLE}-windres)

cmake_path(SET VEXA_WINDOWS_PREFIX NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../build/windows-libraries/${VEXA_WINDOWS_TRIPLE}")

# Libraries, headers and packages only from Windows' own folders, so that a package of the build machine (whose
# headers lie among glibc's) is never taken for a missing Windows one; programs from the build machine. JUCE's package
# (its module sources and its tools) is the build machine's too, and is named by its folder below.
set(CMAKE_FIND_ROOT_PATH "/usr/${VEXA_WINDOWS_TRIPLE}" "${VEXA_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# JUCE's modules name some libraries by name alone (-lz).
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-L${VEXA_WINDOWS_PREFIX}/lib")
endforeach()

set(ENV{PKG_CONFIG_LIBDIR} "${VEXA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# JUCE's package lies under the build machine's library folder.
if(NOT JUCE_DIR)
    file(GLOB juce_packages /usr/lib/*-linux-gnu/cmake/JUCE-*)
    list(GET juce_packages 0 JUCE_DIR)
endif()

set(VEXA_VST2_HEADERS "${VEXA_WINDOWS_PREFIX}/include/vst2" CACHE PATH "Holds the free VST2 header, pluginterfaces/fst")
