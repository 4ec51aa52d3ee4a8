# The manual pages: written in the plain form of doc/man (see tools/manpage.cpp), turned into
# roff at build time and installed, compressed, into share/man/man1.
include(GNUInstallDirs)

set(TALVERO_MAN_PAGES tv talvero talvero-install talvero-check talvero-export talvero-import talvero-kategorien)
set(TALVERO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${TALVERO_MAN_DIR})

add_executable(manpage ${PROJECT_SOURCE_DIR}/tools/manpage.cpp ${PROJECT_SOURCE_DIR}/tools/wholefile.cpp ${PROJECT_SOURCE_DIR}/src/platform/utf8.cpp)
target_include_directories(manpage PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(manpage PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(talvero_man_outputs)
foreach(page IN LISTS TALVERO_MAN_PAGES)
  set(source ${PROJECT_SOURCE_DIR}/doc/man/${page}.txt)
  set(output ${TALVERO_MAN_DIR}/${page}.1)
  add_custom_command(OUTPUT ${output}
    COMMAND manpage ${source} ${output}
    DEPENDS manpage ${source}
    COMMENT "Manual page ${page}.1"
    VERBATIM)
  # Installed compressed, as Debian wants manual pages: at the maximum, without a time stamp.
  add_custom_command(OUTPUT ${output}.gz
    COMMAND gzip -9nc ${output} > ${output}.gz
    DEPENDS ${output}
    VERBATIM)
  list(APPEND talvero_man_outputs ${output} ${output}.gz)
  list(APPEND talvero_man_installed ${output}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${talvero_man_outputs})

install(FILES ${talvero_man_installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TALVERO_TESTS)
  enable_testing()
  add_test(NAME manpages
    COMMAND ${PROJECT_SOURCE_DIR}/tests/doc/manpages_test.sh $<TARGET_FILE_DIR:tv> ${TALVERO_MAN_DIR})
endif()
