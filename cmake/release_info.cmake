# The release this source tree is: its entry in the Debian change log (packaging/debian/
# changelog) must be the project's version, so that no version leaves without one. Sets
# TESSALY_RELEASE_DATE (YYYY-MM-DD) from that entry, for the AppStream metadata.

set(TESSALY_DEBIAN_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TESSALY_DEBIAN_CHANGELOG})
file(STRINGS ${TESSALY_DEBIAN_CHANGELOG} tessaly_changelog_head REGEX "^[a-z]" LIMIT_COUNT 1)
file(STRINGS ${TESSALY_DEBIAN_CHANGELOG} tessaly_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT tessaly_changelog_head MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
  message(FATAL_ERROR "${TESSALY_DEBIAN_CHANGELOG}: the first line is no change log entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${TESSALY_DEBIAN_CHANGELOG} begins with version ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add an entry for this version")
endif()
if(NOT tessaly_changelog_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${TESSALY_DEBIAN_CHANGELOG}: no date in the first entry's closing line")
endif()
set(tessaly_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND tessaly_months ${CMAKE_MATCH_2} tessaly_month)
if(tessaly_month EQUAL -1)
  message(FATAL_ERROR "${TESSALY_DEBIAN_CHANGELOG}: no month \"${CMAKE_MATCH_2}\"")
endif()
math(EXPR tessaly_month "${tessaly_month} + 1" OUTPUT_FORMAT DECIMAL)
if(tessaly_month LESS 10)
  set(tessaly_month 0${tessaly_month})
endif()
set(TESSALY_RELEASE_DATE ${CMAKE_MATCH_3}-${tessaly_month}-${CMAKE_MATCH_1})
