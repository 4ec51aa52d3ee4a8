# Converts the CP437 glyphs of Debian's Uni2-VGA8 / Uni2-VGA16 console fonts into C++ tables
# at build time (tools/fontgen); sets TALVERO_FONT_SOURCE to the generated source file.

set(TALVERO_FONT_DIR "" CACHE PATH
    "Directory holding Uni2-VGA8.psf.gz and Uni2-VGA16.psf.gz; empty searches the usual places")

if(TALVERO_FONT_DIR)
  set(talvero_font_dirs "${TALVERO_FONT_DIR}")
else()
  # The system's fonts, else those scripts/install-deps unpacked from the package.
  set(talvero_font_dirs
      /usr/share/consolefonts
      "${PROJECT_SOURCE_DIR}/build/deps/console-setup/usr/share/consolefonts")
endif()

set(talvero_font_dir "")
foreach(dir IN LISTS talvero_font_dirs)
  if(EXISTS "${dir}/Uni2-VGA8.psf.gz" AND EXISTS "${dir}/Uni2-VGA16.psf.gz")
    set(talvero_font_dir "${dir}")
    break()
  endif()
endforeach()
if(NOT talvero_font_dir)
  list(JOIN talvero_font_dirs ", " talvero_searched)
  message(FATAL_ERROR
      "The console fonts Uni2-VGA8.psf.gz and Uni2-VGA16.psf.gz were found in none of: "
      "${talvero_searched}. Run scripts/install-deps, which unpacks them from the "
      "console-setup-linux package, or set TALVERO_FONT_DIR.")
endif()
message(STATUS "Console fonts: ${talvero_font_dir}")

find_package(ZLIB REQUIRED)
# The platform's UTF-8 decoder compiled in: the tool runs before the platform library exists.
add_executable(fontgen "${PROJECT_SOURCE_DIR}/tools/fontgen.cpp" "${PROJECT_SOURCE_DIR}/src/platform/utf8.cpp")
target_include_directories(fontgen PRIVATE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
# A build tool, not one of the programs: keep it out of bin/.
set_target_properties(fontgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")
# The fonts it converts, for the test of the tool itself.
set_property(TARGET fontgen PROPERTY TALVERO_FONT_FILES
             "${talvero_font_dir}/Uni2-VGA8.psf.gz" "${talvero_font_dir}/Uni2-VGA16.psf.gz")

set(TALVERO_FONT_SOURCE "${CMAKE_BINARY_DIR}/generated/fontdata.cpp")
add_custom_command(
  OUTPUT "${TALVERO_FONT_SOURCE}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND fontgen "${talvero_font_dir}/Uni2-VGA8.psf.gz" "${talvero_font_dir}/Uni2-VGA16.psf.gz"
          "${TALVERO_FONT_SOURCE}"
  DEPENDS fontgen "${talvero_font_dir}/Uni2-VGA8.psf.gz" "${talvero_font_dir}/Uni2-VGA16.psf.gz"
  COMMENT "Converting the CP437 glyphs of the console fonts"
  VERBATIM)
