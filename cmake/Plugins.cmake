# The deliverables: JUCE's VST3 and VST2 wrappers around the room `project`.

set(VEXA_VST2_HEADERS "/usr/include" CACHE PATH "Holds the free VST2 header, pluginterfaces/fst")
set(VEXA_PRODUCT_NAME "ZT Halvane v1" CACHE INTERNAL "")
set(plugin_dir "${VEXA_OUTPUT_DIR}/plugins")
set(plugin_formats VST3)

if(NOT APPLE)
    # The free VST2 header, with the standard numbers of the names that it has only placeholders for (see vst2/).
    juce_set_vst2_sdk_path("${CMAKE_CURRENT_LIST_DIR}/vst2")
    target_include_directories(juce_vst2_sdk INTERFACE "${VEXA_VST2_HEADERS}")
    list(APPEND plugin_formats VST)
endif()

juce_add_plugin(halvane
    PRODUCT_NAME "${VEXA_PRODUCT_NAME}"
    COMPANY_NAME Brannox
    BUNDLE_ID com.brannox.halvane
    PLUGIN_MANUFACTURER_CODE Qmwx
    PLUGIN_CODE Hvln
    FORMATS ${plugin_formats}
    VST3_CATEGORIES Fx Reverb
    VST2_CATEGORY kPlugCategRoomFx)

target_link_libraries(halvane PUBLIC vexa_project)
add_custom_target(plugins)

foreach(format IN LISTS plugin_formats)
    add_dependencies(plugins halvane_${format})

    if(LINUX)
        target_compile_options(halvane_${format} PRIVATE -w -fno-sanitize=undefined)
        target_link_options(halvane_${format} PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/${format}.map")

        # Clang links its sanitizers' runtime into programs only, so a sanitized plug-in takes it from the one that loads it.
        if(VEXA_SANITIZERS AND CMAKE_CXX_COMPILER_ID MATCHES Clang)
            target_link_options(halvane_${format} PRIVATE LINKER:-z,undefs)
        endif()
    endif()
endforeach()

# The free VST2 header marks with #warning the names whose origin it has yet to document, notes to its own authors that
# would be printed by each build of the wrapper (on Linux, -w above keeps them back with the rest).
if(TARGET halvane_VST AND NOT LINUX)
    target_compile_options(halvane_VST PRIVATE -Wno-cpp)
endif()

if(LINUX)
    set(vst3_binary_dir "${JUCE_TARGET_ARCHITECTURE}-linux")
elseif(WIN32)
    set(vst3_binary_dir "x86_64-win")
endif()

if(LINUX OR WIN32)
    set_target_properties(halvane_VST PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${plugin_dir}")
    set_target_properties(halvane_VST3 PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${plugin_dir}/${VEXA_PRODUCT_NAME}.vst3/Contents/${vst3_binary_dir}")
endif()
