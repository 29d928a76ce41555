# Language level, warnings, sanitizers, and what keeps rebuilding quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${VEXA_OUTPUT_DIR}/bin")

if(MSVC)
    set(VEXA_WARNINGS /W4 /WX)
    return()
endif()

set(VEXA_WARNINGS -Wall -Wextra -Wnon-virtual-dtor -Wsuggest-override -Werror)
set(CMAKE_CXX_FLAGS_DEBUG "-g1 -D_GLIBCXX_ASSERTIONS")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_options(-pthread "$<$<CONFIG:Release>:-ffunction-sections;-fdata-sections>")
add_link_options(-pthread)

# Programs and libraries share a precompiled header, so both take the same flag.
set(CMAKE_CXX_COMPILE_OPTIONS_PIE -fPIC)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 raises these inside the standard library once it inlines or instruments it.
    list(APPEND VEXA_WARNINGS -Wno-maybe-uninitialized -Wno-restrict -Wno-tsan)
    # It also takes the module base's destroying operator delete for a free() of the base, which need not lie at the
    # start of the object; that operator frees the whole object.
    list(APPEND VEXA_WARNINGS -Wno-free-nonheap-object)
    # Once optimised, it inlines a module's deletion and pairs the global operator new with that class operator
    # delete, which frees the object through the global operator delete all the same.
    list(APPEND VEXA_WARNINGS "$<$<CONFIG:Release>:-Wno-mismatched-new-delete>")
    add_compile_options(-fpch-preprocess)
else()
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

if(VEXA_SANITIZERS)
    add_compile_options(-fsanitize=${VEXA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VEXA_SANITIZERS})
endif()

if(MINGW)
    # Nothing but Windows' own DLLs beside the binaries: the compiler's runtime is linked in. Large units need more
    # sections than the default object format holds.
    add_compile_options(-Wa,-mbig-obj)
    add_link_options(-static -static-libgcc -static-libstdc++ "$<$<CONFIG:Release>:LINKER:--gc-sections>")
endif()

if(LINUX)
    add_link_options(LINKER:--as-needed "$<$<CONFIG:Release>:LINKER:--gc-sections>")
    set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
    find_program(MOLD mold)

    # Without --no-fork, mold answers as soon as the output is written, while a child of its own still holds the file
    # open to write: a binary run right after its link, as ./run runs the host, can then fail with "Text file busy".
    if(MOLD)
        add_link_options(-fuse-ld=mold LINKER:--no-fork)
    endif()
endif()

find_program(CCACHE ccache)

if(CCACHE)
    # With these, every checkout hits the same cache entries, precompiled headers included.
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        CCACHE_INODECACHE=1
        CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        "${CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
