# Builds qhint.com, a DOS program, with the host's own g++: 16-bit
# real-mode code for a 386 or later, freestanding, with no C or C++
# library. The 32-bit C library headers (g++-multilib) are still needed,
# since <string_view> includes some of them.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
# The platform that QHINT_PLATFORM defaults to.
set(QHINT_TOOLCHAIN_PLATFORM dos)

set(CMAKE_CXX_COMPILER g++)
# The whole program is one 64 KB segment: no padding to align data, and
# nothing that is not used (with MinSizeRel, -Os, as the dos preset builds).
# Arguments go in registers (-mregparm=3), which takes some 270 bytes off
# the calls of 16-bit code: the program is all ours, so every function
# agrees, but one written in assembly must say how it takes its own.
set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics \
-malign-data=abi -ffunction-sections -fdata-sections -mregparm=3")
set(QHINT_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/dos-com.ld)
# One segment that is code and data alike is what a .COM is: the linker
# need not warn of it.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--gc-sections \
-Wl,--no-warn-rwx-segments -Wl,-T,${QHINT_DOS_LINKER_SCRIPT}")

# A program here needs start-up code of its own, which the compiler checks
# lack: they only compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
