# Cross-builds qhint.exe for Windows with mingw-w64, linked statically so
# that it needs no DLL beside it, and runs what it builds (the tests)
# under wine. The parameter, which the windows presets set:
#
#   QHINT_TRIPLET   x86_64-w64-mingw32 (64-bit) or i686-w64-mingw32 (32-bit)
set(QHINT_TRIPLET "" CACHE STRING
  "The mingw-w64 triplet: x86_64-w64-mingw32 (64-bit) or i686-w64-mingw32 (32-bit)")
if(NOT QHINT_TRIPLET MATCHES "^(x86_64|i686)-w64-mingw32$")
  message(FATAL_ERROR "The mingw-w64 toolchain needs QHINT_TRIPLET, "
    "x86_64-w64-mingw32 or i686-w64-mingw32 (use a windows preset)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QHINT_TRIPLET)
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${QHINT_TRIPLET})

# The POSIX thread model: GoogleTest needs std::mutex.
set(CMAKE_C_COMPILER ${QHINT_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QHINT_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QHINT_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QHINT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the executable's header: the same sources make the same
# bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# wine64 runs 64-bit programs alone; wine runs both, given wine32.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  find_program(QHINT_WINE NAMES wine64 wine PATHS /usr/lib/wine
    DOC "The wine that runs the tests; none: they are skipped")
else()
  find_program(QHINT_WINE NAMES wine PATHS /usr/lib/wine
    DOC "The wine that runs the tests; none: they are skipped")
endif()
if(QHINT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QHINT_WINE})
endif()
