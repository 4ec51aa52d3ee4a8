# Writes talvero.desktop from its template with the launcher's Exec line quoted, so that an
# installation prefix with blanks or shell characters (a home directory "Max Muster") works.
# Included by apps/CMakeLists.txt; also runs as a script, for the test:
#   cmake -DTEMPLATE=data/talvero.desktop.in -DOUTPUT=talvero.desktop -DPREFIX=/opt/x -P cmake/desktopentry.cmake

# The Exec value that runs `program` as one argument.
function(talvero_desktop_exec out program)
  # One argument in double quotes, inside which " ` $ and \ take a backslash ...
  set(value "${program}")
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "`" "\\`" value "${value}")
  string(REPLACE "\$" "\\\$" value "${value}")
  set(value "\"${value}\"")
  # ... and the key is a string, whose own escapes double every backslash and spell out
  # the control characters a line cannot hold; a literal % is %% (% starts a field code).
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(talvero_desktop_entry template output prefix)
  talvero_desktop_exec(TALVERO_DESKTOP_EXEC "${prefix}/bin/talvero")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(var TEMPLATE OUTPUT PREFIX)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "desktopentry.cmake: -D${var}=... is missing")
    endif()
  endforeach()
  talvero_desktop_entry("${TEMPLATE}" "${OUTPUT}" "${PREFIX}")
endif()
