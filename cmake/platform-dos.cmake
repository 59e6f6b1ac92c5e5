# qhint at the DOS prompt: qhint.com, and a zip of it in the FreeDOS
# layout (packaging/dos.cmake).

# add_dos_com(NAME SOURCE...): a DOS .COM program, NAME.com in the
# current build folder. The toolchain (cmake/dos-i386.cmake) links an ELF by
# the .COM linker script; its bytes from offset 0x100 on are the .COM.
# Each links the DOS run-time (app/crt-dos.cc), which there is no C library
# to give.
function(add_dos_com name)
  add_executable(${name} ${ARGN} ${PROJECT_SOURCE_DIR}/app/crt-dos.cc)
  set_target_properties(${name} PROPERTIES SUFFIX .elf
    LINK_DEPENDS ${QHINT_DOS_LINKER_SCRIPT})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}>
            ${CMAKE_CURRENT_BINARY_DIR}/${name}.com
    BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/${name}.com
    VERBATIM)
endfunction()

add_dos_com(qhint ${qhint_platform_sources})

include(packaging/dos.cmake)

# The FreeDOS layout: APPINFO, BIN and DOC at the top of the zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-dos)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
