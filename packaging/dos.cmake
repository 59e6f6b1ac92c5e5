# The DOS package in the FreeDOS layout: the program in BIN, its
# description for the package tools in APPINFO, its documents in
# DOC/QHINT. DOS text files end their lines in CR LF and hold 7-bit
# characters only. Included by cmake/platform-dos.cmake.
set(dos_out ${PROJECT_BINARY_DIR}/packaging)

include(${PROJECT_SOURCE_DIR}/packaging/crlf_text.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/guide.cmake)

# The sources' date, not today's (string(TIMESTAMP) takes it from there).
set(dos_caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QHINT_SOURCE_DATE_EPOCH})
string(TIMESTAMP QHINT_ENTERED_DATE "%Y-%m-%d" UTC)
if(dos_caller_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${dos_caller_epoch}")
endif()
crlf_configure(${dos_out}/QHINT.LSM ${PROJECT_SOURCE_DIR}/packaging/qhint.lsm.in)
# The user's guide for DOS, as README.TXT.
qhint_guide(${dos_out}/README.TXT ${PROJECT_SOURCE_DIR}/packaging/guide-dos.txt.in)
crlf_configure(${dos_out}/LICENSE.TXT ${PROJECT_SOURCE_DIR}/LICENSE)

install(FILES ${PROJECT_BINARY_DIR}/qhint.com DESTINATION BIN RENAME QHINT.COM)
install(FILES ${dos_out}/QHINT.LSM DESTINATION APPINFO)
install(FILES ${dos_out}/README.TXT ${dos_out}/LICENSE.TXT DESTINATION DOC/QHINT)

# The FreeDOS layout: APPINFO, BIN and DOC at the top of the zip.
set(CPACK_GENERATOR ZIP)
# The zip is named for the machine, as the table of targets names it
# (cmake/machines.txt).
include(${PROJECT_SOURCE_DIR}/cmake/machines.cmake)
qhint_target_row(dos_target kind dos)
set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-${dos_target_machine})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
