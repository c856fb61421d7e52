# One version for every shipped binary, from the VERSION file: a Windows
# version resource in each, and PALRING_VERSION for the programs' --version.
file(STRINGS "${PROJECT_SOURCE_DIR}/VERSION" PALRING_VERSION LIMIT_COUNT 1)
string(STRIP "${PALRING_VERSION}" PALRING_VERSION)
if(NOT PALRING_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "VERSION must read MAJOR.MINOR.PATCH, not '${PALRING_VERSION}'")
endif()
set(PALRING_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},0")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/VERSION")

# Gives `target` its version resource: what Windows' file properties show.
function(add_version_resource target description filename filetype)
  set(RC_DESCRIPTION "${description}")
  set(RC_NAME "${target}")
  set(RC_FILENAME "${filename}")
  set(RC_FILETYPE "${filetype}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${CMAKE_BINARY_DIR}/version/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/version/${target}.rc")
endfunction()
