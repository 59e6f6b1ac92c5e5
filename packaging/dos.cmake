# The DOS package in the FreeDOS layout: the program in BIN, its
# description for the package tools in APPINFO, its documents in
# DOC/QHINT. DOS text files end their lines in CR LF and hold 7-bit
# characters only.
set(dos_out ${PROJECT_BINARY_DIR}/packaging)

# dos_text(OUT TEXT): writes TEXT as a DOS text file.
function(dos_text out text)
  string(REGEX MATCH "[^\t\n -~]" other "${text}")
  if(other)
    message(FATAL_ERROR "${out}: a character DOS would not show: '${other}'")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out}.new "${text}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()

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
dos_text(${dos_out}/QHINT.LSM "${lsm}")

# The README's part on using Qhint, from its heading to the next one.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "\n## Usage\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no Usage part")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 usage)
string(FIND "${usage}" "\n## " end)
string(SUBSTRING "${usage}" 0 ${end} usage)
dos_text(${dos_out}/README.TXT "${usage}\n")

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
dos_text(${dos_out}/LICENSE.TXT "${license}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/packaging/qhint.lsm.in)

install(FILES ${PROJECT_BINARY_DIR}/qhint.com DESTINATION BIN RENAME QHINT.COM)
install(FILES ${dos_out}/QHINT.LSM DESTINATION APPINFO)
install(FILES ${dos_out}/README.TXT ${dos_out}/LICENSE.TXT DESTINATION DOC/QHINT)
