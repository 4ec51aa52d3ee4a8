# The handbook: the chapters of doc/handbuch (in the plain form tools/handbook.cpp describes)
# and pictures taken from tv itself (tools/docpictures), made at build time into one
# self-contained HTML page and installed into share/doc/talvero.
find_package(PNG REQUIRED)

# The pictures' program: tv's screens driven headless by the scripts of tools/docpictures, the
# screen read back and written as PNG by the tests' own support (headless.cpp, screenread.cpp).
add_executable(docpictures
  ${PROJECT_SOURCE_DIR}/tools/docpictures/docpictures.cpp
  ${PROJECT_SOURCE_DIR}/tools/docpictures/examplebooks.cpp
  ${PROJECT_SOURCE_DIR}/tools/docpictures/shots.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/headless.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/screenread.cpp)
target_include_directories(docpictures PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(docpictures PRIVATE tv_shell PNG::PNG)
set_target_properties(docpictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(TALVERO_PICTURE_DIR ${CMAKE_BINARY_DIR}/handbuch/bilder)
# The list names every picture written; the pictures change whenever the program does, and
# the program is linked into docpictures.
add_custom_command(OUTPUT ${TALVERO_PICTURE_DIR}/bilder.txt
  COMMAND docpictures write ${TALVERO_PICTURE_DIR}
  DEPENDS docpictures
  COMMENT "Pictures of the handbook, taken from tv"
  VERBATIM)
add_custom_target(handbook_pictures ALL DEPENDS ${TALVERO_PICTURE_DIR}/bilder.txt)

# The page: the chapters in the order of their file names (01-..., 02-...).
add_executable(handbook ${PROJECT_SOURCE_DIR}/tools/handbook.cpp ${PROJECT_SOURCE_DIR}/tools/wholefile.cpp)
set_target_properties(handbook PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
file(GLOB TALVERO_HANDBOOK_CHAPTERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/handbuch/*.txt)
list(SORT TALVERO_HANDBOOK_CHAPTERS)
set(TALVERO_HANDBOOK ${CMAKE_BINARY_DIR}/handbuch/handbuch.html)
add_custom_command(OUTPUT ${TALVERO_HANDBOOK}
  COMMAND handbook ${TALVERO_HANDBOOK} ${TALVERO_PICTURE_DIR} ${TALVERO_VERSION} ${TALVERO_HANDBOOK_CHAPTERS}
  DEPENDS handbook ${TALVERO_HANDBOOK_CHAPTERS} ${TALVERO_PICTURE_DIR}/bilder.txt
  COMMENT "Handbook handbuch.html"
  VERBATIM)
add_custom_target(handbook_page ALL DEPENDS ${TALVERO_HANDBOOK})
install(FILES ${TALVERO_HANDBOOK} DESTINATION share/doc/talvero)
# The README installed beside it (cmake/packaging.cmake) shows its pictures from doc/images.
install(FILES ${PROJECT_SOURCE_DIR}/doc/images/hauptmenue.png ${PROJECT_SOURCE_DIR}/doc/images/buchungsliste.png
  DESTINATION share/doc/talvero/doc/images)

if(TALVERO_TESTS)
  enable_testing()
  # Every picture's script reaches its screen; the README's pictures are what it shows now.
  add_test(NAME doc_pictures COMMAND docpictures check ${PROJECT_SOURCE_DIR}/doc/images)
  # Every command README.md and the handbook show, run on the example books.
  add_test(NAME doc_commands
    COMMAND ${PROJECT_SOURCE_DIR}/tests/doc/commands_test.sh ${PROJECT_SOURCE_DIR} $<TARGET_FILE_DIR:tv>
            $<TARGET_FILE_DIR:docpictures> ${TALVERO_MAN_DIR})
  set_tests_properties(doc_commands PROPERTIES TIMEOUT 300)
  # The page in headless Chromium: every picture there and decoded, nothing fetched.
  add_test(NAME handbook_in_chromium
    COMMAND ${PROJECT_SOURCE_DIR}/tests/doc/handbook_test.sh ${TALVERO_HANDBOOK} ${TALVERO_PICTURE_DIR}
            ${CMAKE_BINARY_DIR}/test-output)
  set_tests_properties(handbook_in_chromium PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400)
endif()
