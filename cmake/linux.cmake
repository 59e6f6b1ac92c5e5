# Builds qhint for Linux on a given machine with Debian's compiler for it,
# and runs what it builds (the tests, and the topic list at build time)
# under qemu-user when that machine is not this one. The parameters, which
# the linux-* presets set:
#
#   QHINT_TRIPLET   the GNU triplet: the compiler is TRIPLET-g++, and the
#                   machine's C library is in /usr/TRIPLET
#   QHINT_MACHINE   the machine's name as uname -m prints it there
#   QHINT_EMULATOR  qemu-ARCH-static, or nothing for this machine itself
set(QHINT_TRIPLET "" CACHE STRING
  "The machine's GNU triplet (aarch64-linux-gnu): its compiler is TRIPLET-g++")
set(QHINT_MACHINE "" CACHE STRING "The machine's name as uname -m prints it there")
set(QHINT_EMULATOR "" CACHE STRING
  "The qemu-user program that runs the machine's programs here; empty on this machine")
if(NOT QHINT_TRIPLET OR NOT QHINT_MACHINE)
  message(FATAL_ERROR "The linux toolchain needs QHINT_TRIPLET and QHINT_MACHINE "
    "(use a linux-* preset)")
endif()
# The try_compile projects read this file too, and need the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
  QHINT_TRIPLET QHINT_MACHINE QHINT_EMULATOR)

find_program(QHINT_CROSS_CXX ${QHINT_TRIPLET}-g++ DOC "The machine's C++ compiler")
if(NOT QHINT_CROSS_CXX)
  message(FATAL_ERROR "${QHINT_TRIPLET}-g++ is not installed "
    "(on Debian: bash tests/install-tools.sh cross)")
endif()
set(CMAKE_CXX_COMPILER ${QHINT_CROSS_CXX})

if(QHINT_EMULATOR)
  set(CMAKE_SYSTEM_NAME Linux)
  set(CMAKE_SYSTEM_PROCESSOR ${QHINT_MACHINE})
  find_program(QHINT_EMULATOR_PATH ${QHINT_EMULATOR} DOC "The path of QHINT_EMULATOR")
  if(NOT QHINT_EMULATOR_PATH)
    message(FATAL_ERROR "${QHINT_EMULATOR} is not installed "
      "(on Debian: bash tests/install-tools.sh cross)")
  endif()
  set(sysroot /usr/${QHINT_TRIPLET})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QHINT_EMULATOR_PATH} -L ${sysroot})
  set(CMAKE_FIND_ROOT_PATH ${sysroot})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
