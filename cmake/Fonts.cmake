# vexa_fonts: the embedded typefaces, as <VexaFonts.h> in the namespace vexa_fonts.

set(VEXA_SYSTEM_FONTS "/usr/share/fonts/truetype" CACHE PATH "Holds the folders lato, oxygen and dejavu")

set(font_dir "${PROJECT_BINARY_DIR}/fonts")
set(mono_package source-code-pro-2.42.0.tgz)
set(mono_sha256 51f898e0712c5f1b3f583b63c9ab7d51daaa9bae1d4c8dc63dc2a4b6a72d7ae4)
set(mono_regular "${font_dir}/package/TTF/SourceCodePro-Regular.ttf")
set(mono_bold "${font_dir}/package/TTF/SourceCodePro-Bold.ttf")

file(MAKE_DIRECTORY "${font_dir}")
find_program(NPM npm)

if(NPM AND NOT EXISTS "${mono_bold}")
    execute_process(COMMAND "${NPM}" pack --silent --prefer-offline --ignore-scripts source-code-pro@2.42.0
        WORKING_DIRECTORY "${font_dir}" TIMEOUT 120 OUTPUT_QUIET ERROR_QUIET)

    if(EXISTS "${font_dir}/${mono_package}")
        file(SHA256 "${font_dir}/${mono_package}" found_sha256)

        if(NOT found_sha256 STREQUAL mono_sha256)
            message(FATAL_ERROR "${mono_package} does not have the expected checksum")
        endif()

        file(ARCHIVE_EXTRACT INPUT "${font_dir}/${mono_package}" DESTINATION "${font_dir}" PATTERNS "package/TTF/*")
    endif()
endif()

if(NOT EXISTS "${mono_bold}")
    message(NOTICE "Source Code Pro could not be fetched with npm: DejaVu Sans Mono takes its place.")
    set(mono_regular "${VEXA_SYSTEM_FONTS}/dejavu/DejaVuSansMono.ttf")
    set(mono_bold "${VEXA_SYSTEM_FONTS}/dejavu/DejaVuSansMono-Bold.ttf")
endif()

set(font_names LatoRegular LatoBold LatoItalic LatoBoldItalic OxygenRegular OxygenBold MonospaceRegular MonospaceBold)
set(font_sources
    "${VEXA_SYSTEM_FONTS}/lato/Lato-Regular.ttf" "${VEXA_SYSTEM_FONTS}/lato/Lato-Bold.ttf"
    "${VEXA_SYSTEM_FONTS}/lato/Lato-Italic.ttf" "${VEXA_SYSTEM_FONTS}/lato/Lato-BoldItalic.ttf"
    "${VEXA_SYSTEM_FONTS}/oxygen/Oxygen-Sans.ttf" "${VEXA_SYSTEM_FONTS}/oxygen/Oxygen-Sans-Bold.ttf"
    "${mono_regular}" "${mono_bold}")

foreach(font IN ZIP_LISTS font_names font_sources)
    configure_file("${font_1}" "${font_dir}/${font_0}.ttf" COPYONLY)
    list(APPEND font_files "${font_dir}/${font_0}.ttf")
endforeach()

juce_add_binary_data(vexa_fonts HEADER_NAME VexaFonts.h NAMESPACE vexa_fonts SOURCES ${font_files})
