# qhint_link_musl(TARGET): TARGET compiled against musl's C headers and
# linked statically against musl's C library, with the machine's own g++.
# Debian's musl-gcc wrapper is for C alone; this does for C++ what that
# wrapper does for C, here and nowhere else. The parameters, which the
# linux-* presets set:
#
#   QHINT_MUSL  musl's name for the machine, as Debian's musl-dev names its
#               folders (aarch64-linux-musl, arm-linux-musleabihf)
#
# musl is looked for below /usr, where Debian's musl-dev puts it, then
# below /usr/local, where tests/install-tools.sh builds it from Debian's
# source for a machine that the release has no musl-dev for (riscv64 on
# Debian 12, mips64el and mipsel on Debian 13): lib/QHINT_MUSL and
# include/QHINT_MUSL.
set(QHINT_MUSL "" CACHE STRING
  "musl's folder name for the machine (aarch64-linux-musl); empty: the static program uses the compiler's own C library")

function(qhint_link_musl target)
  set(lib)
  foreach(prefix IN ITEMS /usr /usr/local)
    if(NOT lib AND EXISTS ${prefix}/lib/${QHINT_MUSL}/libc.a)
      set(lib ${prefix}/lib/${QHINT_MUSL})
      set(include ${prefix}/include/${QHINT_MUSL})
    endif()
  endforeach()
  if(NOT lib)
    message(FATAL_ERROR "musl for ${QHINT_MUSL} is not installed: no "
      "lib/${QHINT_MUSL}/libc.a below /usr or /usr/local "
      "(on Debian: bash tests/install-tools.sh cross)")
  endif()
  # gcc's own files: its headers (intrinsics), its start and end of the
  # constructor tables, and libgcc (the division helpers of 32-bit ARM).
  foreach(name IN ITEMS include crtbeginT.o crtend.o)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
      OUTPUT_VARIABLE gcc_${name} OUTPUT_STRIP_TRAILING_WHITESPACE)
  endforeach()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)

  # Headers: libstdc++'s (Qhint uses only such as <string_view>, which need
  # none of its library), then musl's in place of glibc's, then gcc's. The
  # order matters: libstdc++'s <cstddef> and its kin #include_next the C
  # header, which must then be musl's.
  set(cxx_dirs ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  list(FILTER cxx_dirs INCLUDE REGEX "/c\\+\\+/")
  set(includes -nostdinc)
  foreach(dir IN LISTS cxx_dirs include gcc_include)
    list(APPEND includes "SHELL:-isystem ${dir}")
  endforeach()
  # The C++ headers are configured for glibc, and their os_defines.h tests
  # its version with __GLIBC_PREREQ, which musl does not define: as musl,
  # "no glibc" is every answer.
  target_compile_options(${target} PRIVATE ${includes} "-D__GLIBC_PREREQ(major,minor)=0")
  # No start files and no libraries of the compiler's choosing, which are
  # glibc's: musl's, in the order gcc itself puts them.
  target_link_options(${target} PRIVATE -static -nostdlib
    ${lib}/crt1.o ${lib}/crti.o ${gcc_crtbeginT.o})
  # No read-only-after-relocation segment: in a static program musl never
  # makes it read-only (only its dynamic loader does), and where pages may
  # be 64 KiB (arm64, ppc64el) the linker pads the file to align its end,
  # some 45 KB of zeros in a 22 KB program.
  target_link_options(${target} PRIVATE LINKER:-z,norelro)
  # libgcc and the C library each call into the other.
  target_link_libraries(${target} PRIVATE
    "$<LINK_GROUP:RESCAN,${lib}/libc.a,${libgcc}>" ${gcc_crtend.o} ${lib}/crtn.o)
endfunction()
