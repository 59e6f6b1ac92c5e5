# The build flags that Debian builds its packages with, every hardening
# option on (-z now among them), as dpkg-buildflags gives them for this
# machine and this Debian release: the debian preset's, so that the test
# command runs as a Debian package's build would run it. As debhelper does,
# CPPFLAGS join the compiler's flags, which CMake takes from CXXFLAGS
# alone; LDFLAGS are the linker's.
find_program(QHINT_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT QHINT_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags is not installed (on Debian: bash tests/install-tools.sh)")
endif()
foreach(flags CXXFLAGS CPPFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${QHINT_DPKG_BUILDFLAGS} --get ${flags}
    OUTPUT_VARIABLE debian_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flags} failed (${status})")
  endif()
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${debian_CXXFLAGS} ${debian_CPPFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${debian_LDFLAGS}")
