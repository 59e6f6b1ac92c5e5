# The DOS package in the FreeDOS layout: the program in BIN, its
# description for the package tools in APPINFO, its documents in
# DOC/QHINT. DOS text files end their lines in CR LF and hold 7-bit
# characters only.
set(dos_out ${PROJECT_BINARY_DIR}/packaging)

include(${PROJECT_SOURCE_DIR}/packaging/crlf_text.cmake)

# The sources' date, not today's (string(TIMESTAMP) takes it from there).
set(caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QHINT_SOURCE_DATE_EPOCH})
string(TIMESTAMP QHINT_ENTERED_DATE "%Y-%m-%d" UTC)
if(caller_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${caller_epoch}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/packaging/qhint.lsm.in lsm)
string(CONFIGURE "${lsm}" lsm @ONLY)
crlf_text(${dos_out}/QHINT.LSM "${lsm}")

# The user's guide for DOS, as README.TXT.
file(READ ${PROJECT_SOURCE_DIR}/packaging/guide-dos.txt.in guide)
string(CONFIGURE "${guide}" guide @ONLY)
crlf_text(${dos_out}/README.TXT "${guide}")

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
crlf_text(${dos_out}/LICENSE.TXT "${license}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/packaging/guide-dos.txt.in ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/packaging/qhint.lsm.in)

install(FILES ${PROJECT_BINARY_DIR}/qhint.com DESTINATION BIN RENAME QHINT.COM)
install(FILES ${dos_out}/QHINT.LSM DESTINATION APPINFO)
install(FILES ${dos_out}/README.TXT ${dos_out}/LICENSE.TXT DESTINATION DOC/QHINT)
