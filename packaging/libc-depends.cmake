# Writes the Depends field of the .deb: the libc6 version that the
# program needs, read from the symbol versions it imports from the C
# library, as dpkg-shlibdeps would find it from libc6's symbols file; but
# from the program alone, so that it holds for a program of any machine,
# on any mirror.
#
#   cmake -DPROGRAM=FILE -DREADELF=TOOL -DOUT=FILE -P libc-depends.cmake
execute_process(COMMAND ${READELF} --wide --dynamic --version-info ${PROGRAM}
  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} ${PROGRAM} failed: ${status}")
endif()

# Every library it needs must be libc6's: the C library and its loader.
# A program that needs another (one built with the sanitizers) gets no
# Depends but the reason, which stops cpack (cpack-project.cmake): no such
# program is ever packaged, but it is built and tested all the same.
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${elf}")
foreach(library IN LISTS needed)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${library}")
  if(NOT library MATCHES "^(libc\\.so\\.6|ld-linux[-a-z0-9_]*\\.so\\.[0-9]+|ld64\\.so\\.[0-9]+|ld\\.so\\.1)$")
    file(WRITE ${OUT} "error: ${PROGRAM} needs ${library}, which libc6 does not provide")
    return()
  endif()
endforeach()
if(NOT needed)
  message(FATAL_ERROR "${PROGRAM} needs no shared library: no Depends to write")
endif()

set(version 0)
string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" names "${elf}")
foreach(name IN LISTS names)
  string(REGEX REPLACE "Name: GLIBC_" "" name "${name}")
  if(name VERSION_GREATER version)
    set(version ${name})
  endif()
endforeach()
if(version STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} imports no versioned symbol of the C library")
endif()
file(WRITE ${OUT} "libc6 (>= ${version})")
