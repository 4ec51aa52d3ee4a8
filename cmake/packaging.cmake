# The Debian package (cpack -G DEB, see scripts/package): whatever `cmake --install` installs,
# under /usr, plus the AppStream metainfo and the package's documents in /usr/share/doc/talvero.
set(TALVERO_VERSION 0.20.0)

install(FILES ${PROJECT_SOURCE_DIR}/data/de.talvero.Talvero.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION share/doc/talvero)

# A native package's changelog, as Debian wants it: compressed at the maximum, without a
# time stamp (gzip -n).
find_program(TALVERO_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${TALVERO_GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION share/doc/talvero)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvero)
set(CPACK_PACKAGE_VERSION ${TALVERO_VERSION})
set(CPACK_PACKAGE_VENDOR "Talvero")
set(CPACK_PACKAGE_CONTACT "Talvero developers <talvero@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "household bookkeeping in a window of its own")
# The installation runs with DESTDIR, so the install-time prefix is /usr itself: the desktop
# entry's Exec line names /usr/bin/talvero, not the staging directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; cpack puts the summary above it and indents each line.
set(CPACK_PACKAGE_DESCRIPTION "Talvero keeps one person's household books: accounts with dated bookings,
planned and recurring bookings, transfers between accounts, account closing
into an archive, the yearly balance and text reports, in a 640 x 480 window.
.
The package brings seven programs: tv, the bookkeeping program itself;
talvero, its launcher from the desktop menu; talvero-install, which creates
an installation or adopts one copied from an old PC; talvero-check, which
checks the books' files; talvero-import, which books the banks' account
statements (CSV, CAMT.053, MT940) without taking the same money in twice;
talvero-export, which writes the books as a journal for hledger and
ledger, as CSV, or as an HTML overview with charts to read in any browser;
and talvero-kategorien, which shows income and expenses by category and
month against monthly budgets, the categories given by rules in a text file.")
include(CPack)
