# qhint in the Windows console: a lone, statically linked qhint.exe (the
# toolchain links it so), and a zip of it with the user's guide and the
# license, for a folder of the user's choice (packaging/win32.cmake).
qhint_add_program(qhint console/reason-win32.cc)

include(packaging/win32.cmake)
