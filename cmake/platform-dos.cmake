# qhint at the DOS prompt: qhint.com, and a zip of it in the FreeDOS
# layout (packaging/dos.cmake).

# add_dos_com(TARGET): the program TARGET as a DOS .COM, TARGET.com in its
# build folder. The toolchain (cmake/dos-i386.cmake) links an ELF by the
# .COM linker script; its bytes from offset 0x100 on are the .COM. Each
# links the DOS run-time (app/crt-dos.cc), which there is no C library to
# give.
function(add_dos_com target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/crt-dos.cc)
  set_target_properties(${target} PROPERTIES SUFFIX .elf
    LINK_DEPENDS ${QHINT_DOS_LINKER_SCRIPT})
  get_target_property(folder ${target} BINARY_DIR)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}>
            ${folder}/${target}.com
    BYPRODUCTS ${folder}/${target}.com
    VERBATIM)
endfunction()

qhint_add_program(qhint)
add_dos_com(qhint)
# The screens packed, which leaves qhint.com room within its 8 KB for
# more topics (screens/packed_screens.h).
# Only here: every other program is built without their code.
target_sources(qhint_core PRIVATE screens/packed_screens.cc)
target_compile_definitions(qhint_core PRIVATE QHINT_PACKED_SCREENS)

include(packaging/dos.cmake)
