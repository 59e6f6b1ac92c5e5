# GoogleTest: the installed package where there is one; otherwise, as when
# cross-building, built here from the sources that Debian's googletest
# package puts in /usr/src/googletest.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(QHINT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built when no installed package is found")
  if(NOT EXISTS ${QHINT_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest not found: install libgtest-dev, or set "
      "QHINT_GOOGLETEST_SOURCE, or configure with -DBUILD_TESTING=OFF")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "Install GoogleTest (never: it is built for the tests alone)" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "Build GoogleMock (never: the tests do not use it)" FORCE)
  add_subdirectory(${QHINT_GOOGLETEST_SOURCE}
    ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Not our code: its warnings are no errors of ours.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  # Recent GoogleTest sources name their targets as the package does.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
