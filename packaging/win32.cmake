# The Windows zip, for a folder of the user's choice: qhint.exe, the
# user's guide for Windows as README.txt and the license as LICENSE.txt,
# both as Windows text files (CR LF). Included by
# cmake/platform-win32.cmake.
set(win32_out ${PROJECT_BINARY_DIR}/packaging)
include(${PROJECT_SOURCE_DIR}/packaging/crlf_text.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/guide.cmake)

qhint_guide(${win32_out}/README.txt ${PROJECT_SOURCE_DIR}/packaging/guide-windows.txt.in)
crlf_configure(${win32_out}/LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)

install(TARGETS qhint RUNTIME DESTINATION .)
install(FILES ${win32_out}/README.txt ${win32_out}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The zip is named for the machine, as the table of targets names the
# target of this compiler (cmake/machines.txt).
include(${PROJECT_SOURCE_DIR}/cmake/machines.cmake)
qhint_target_row(win32_target triplet "${QHINT_TRIPLET}")
set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-${win32_target_machine})
