# How a room declares itself. CONTRIBUTING.md shows these functions in use.

# Makes a target "our code": rooted includes, JUCE, warnings as errors.
function(vexa_configure_target target)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC vexa_juce)
    target_compile_options(${target} PRIVATE ${VEXA_WARNINGS})
endfunction()

# A target that exists only to own a precompiled header.
function(vexa_add_precompiled_header target)
    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/empty.cpp" CONTENT "")
    add_library(${target} OBJECT "${PROJECT_BINARY_DIR}/empty.cpp")
    vexa_configure_target(${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

vexa_add_precompiled_header(vexa_pch ${VEXA_COMMON_HEADERS})

function(vexa_find_sources result root)
    list(TRANSFORM ARGN REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/${root}/\\1/*.cpp" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Adds every folder below the given ones that has a CMakeLists.txt.
function(vexa_add_folders_below)
    list(TRANSFORM ARGN REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/\\1/CMakeLists.txt" OUTPUT_VARIABLE patterns)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${patterns})

    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()

# Runs a program under CTest, on a screen of its own. JUCE reports leaks after main() has returned,
# so the output is searched for them.
function(vexa_add_test room target)
    add_test(NAME ${target} COMMAND "${PROJECT_SOURCE_DIR}/tools/with-display" $<TARGET_FILE:${target}> ${ARGN})
    set_tests_properties(${target} PROPERTIES
        LABELS ${room} TIMEOUT 1200 FAIL_REGULAR_EXPRESSION "JUCE Assertion failure;Leaked objects detected;Dangling pointer deletion")

    string(REPLACE "/" "_" name ${room})

    if(NOT TARGET ${name}_checks)
        add_custom_target(${name}_checks)
    endif()

    add_dependencies(${name}_checks ${target})
endfunction()

# The test program, the benchmark program and the fuzz targets of a room, from whatever sources it has for them.
function(vexa_add_programs room)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LINKS;TEST_LINKS;BENCH_LINKS")
    string(REPLACE "/" "_" name ${room})

    if(NOT arg_FOLDERS)
        set(arg_FOLDERS ${room})
    endif()

    vexa_find_sources(tests tests ${arg_FOLDERS})
    vexa_find_sources(benchmarks bench ${arg_FOLDERS})
    vexa_find_sources(fuzzers fuzz ${arg_FOLDERS})

    if(VEXA_TESTS AND tests)
        add_executable(${name}_tests ${tests})
        vexa_configure_target(${name}_tests)
        target_link_libraries(${name}_tests PRIVATE ${arg_LINKS} ${arg_TEST_LINKS} vexa_test_support)
        target_precompile_headers(${name}_tests REUSE_FROM vexa_test_pch)
        vexa_add_test(${room} ${name}_tests --gtest_brief=1)
    endif()

    if(VEXA_BENCHMARKS AND benchmarks)
        find_package(benchmark CONFIG REQUIRED)
        add_executable(${name}_bench EXCLUDE_FROM_ALL ${benchmarks})
        vexa_configure_target(${name}_bench)
        target_include_directories(${name}_bench PRIVATE "${PROJECT_SOURCE_DIR}/tests")
        target_link_libraries(${name}_bench PRIVATE ${arg_LINKS} ${arg_BENCH_LINKS} benchmark::benchmark_main)
        target_precompile_headers(${name}_bench REUSE_FROM vexa_pch)
        add_dependencies(benchmarks ${name}_bench)
    endif()

    if(VEXA_TESTS OR VEXA_FUZZ)
        foreach(source IN LISTS fuzzers)
            cmake_path(GET source STEM fuzzer)
            cmake_path(GET source PARENT_PATH folder)
            add_executable(${fuzzer} "${source}" "${PROJECT_SOURCE_DIR}/fuzz/AbortOnAssertion.cpp")
            vexa_configure_target(${fuzzer})
            target_include_directories(${fuzzer} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
            target_link_libraries(${fuzzer} PRIVATE ${arg_LINKS})
            target_precompile_headers(${fuzzer} REUSE_FROM vexa_pch)

            if(VEXA_FUZZ)
                target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
            else()
                target_link_libraries(${fuzzer} PRIVATE vexa_fuzz_replay)
                vexa_add_test(${room} ${fuzzer} "${folder}/corpus/${fuzzer}")
            endif()
        endforeach()
    endif()
endfunction()

add_custom_target(benchmarks)

# vexa_add_room(<path> [OPTIMISED] [FOLDERS <path>...] [USES <room>...] [LINKS <library>...]
#               [TEST_USES <room>...] [TEST_LINKS <library>...] [BENCH_LINKS <library>...])
#
# Makes the library vexa_<path> from every source file in the room's folders, and the room's programs.
# OPTIMISED is for number crunching that would be too slow to test unoptimised.
function(vexa_add_room room)
    cmake_parse_arguments(PARSE_ARGV 1 arg OPTIMISED "" "FOLDERS;USES;LINKS;TEST_USES;TEST_LINKS;BENCH_LINKS")
    string(REPLACE "/" "_" library vexa_${room})

    foreach(rooms arg_USES arg_TEST_USES)
        list(TRANSFORM ${rooms} REPLACE "/" "_")
        list(TRANSFORM ${rooms} PREPEND vexa_)
    endforeach()

    if(NOT arg_FOLDERS)
        set(arg_FOLDERS ${room})
    endif()

    vexa_find_sources(sources src ${arg_FOLDERS})
    add_library(${library} STATIC ${sources} "${PROJECT_BINARY_DIR}/empty.cpp")
    vexa_configure_target(${library})
    target_link_libraries(${library} PUBLIC ${arg_USES} ${arg_LINKS})

    if(arg_OPTIMISED AND NOT MSVC)
        target_compile_options(${library} PRIVATE $<IF:$<CONFIG:Debug>,-O2,-O3>)
    else()
        target_precompile_headers(${library} REUSE_FROM vexa_pch)
    endif()

    vexa_add_programs(${room} FOLDERS ${arg_FOLDERS} LINKS ${library}
        TEST_LINKS ${arg_TEST_USES} ${arg_TEST_LINKS} BENCH_LINKS ${arg_BENCH_LINKS})
endfunction()

# WebKit, GTK and the OpenGL driver stay loaded, threads and all, once a test has started them. The room's tests that load
# them run in a process of their own, so that the others never share it.
# A room may set several groups apart, each under a name of its own (`apart` when none is given); a long group set apart
# also lets CTest run it beside the rest.
function(vexa_set_tests_apart room filter)
    string(REPLACE "/" "_" target ${room}_tests)
    set(name apart)

    if(ARGC GREATER 2)
        set(name ${ARGV2})
    endif()

    if(TARGET ${target})
        get_test_property(${target} FAIL_REGULAR_EXPRESSION failures)
        get_test_property(${target} ENVIRONMENT environment)
        set(excluded ${filter})

        if(environment MATCHES "^GTEST_FILTER=-(.+)$")
            set(excluded "${CMAKE_MATCH_1}:${filter}")
        endif()

        set_tests_properties(${target} PROPERTIES ENVIRONMENT "GTEST_FILTER=-${excluded}")

        add_test(NAME ${target}_${name}
            COMMAND "${PROJECT_SOURCE_DIR}/tools/with-display" $<TARGET_FILE:${target}> --gtest_brief=1 --gtest_filter=${filter})
        set_tests_properties(${target}_${name} PROPERTIES
            LABELS ${room} TIMEOUT 1200 FAIL_REGULAR_EXPRESSION "${failures}")
    endif()
endfunction()
