# qhint on Linux and other POSIX systems: the program, dynamically linked,
# and with QHINT_STATIC a statically linked one beside it for the release
# tarball; the man page and the completions; and the packages, each in
# the layout of its kind (packaging/posix.cmake).
option(QHINT_STATIC
  "Also build a statically linked qhint (static/qhint), which the tarball then holds" OFF)

qhint_add_program(qhint)
# Read-only relocations and binding at start-up, as Debian links its
# programs (its hardening flags, and hardening-check, want both); most of
# its compilers give relro unasked, but not every one (mips64el).
target_link_options(qhint PRIVATE LINKER:--as-needed LINKER:-z,relro LINKER:-z,now)
# The stack protector on every machine, and control-flow protection on
# amd64, as Debian's build flags give them there: for every object of
# ours, the core's too (the linker marks a program protected only when
# every object is).
target_compile_options(qhint_flags INTERFACE -fstack-protector-strong)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  target_compile_options(qhint_flags INTERFACE -fcf-protection)
endif()

include(cmake/musl.cmake)
if(QHINT_STATIC)
  # Qhint uses no locale, no user database and no name service, so a
  # static C library serves it as well as the shared one, on any Linux of
  # the machine whatever its C library. That is musl where the machine has
  # it (QHINT_MUSL), whose static programs start with a fraction of
  # glibc's work and size; the core is compiled again for it, against its
  # headers.
  qhint_add_program(qhint_static CORE_SOURCES)
  if(QHINT_MUSL)
    qhint_link_musl(qhint_static)
  else()
    target_link_options(qhint_static PRIVATE -static)
  endif()
  set_target_properties(qhint_static PROPERTIES
    OUTPUT_NAME qhint RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/static)
endif()

# Prints the topic keys at build time, for the files made from them: the
# shell completions and the fuzzing seeds. Built for the machine the
# program is for, it runs under the emulator when that is another one.
add_executable(qhint_list_topics app/list_topics.cc)
target_link_libraries(qhint_list_topics PRIVATE qhint_core qhint_flags)
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "Cross-building for Linux needs an emulator to run the "
    "topic list at build time: set CMAKE_CROSSCOMPILING_EMULATOR (the linux "
    "toolchain does, from QHINT_EMULATOR)")
endif()

include(packaging/posix.cmake)
