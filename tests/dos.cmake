# The tests of qhint.com, under DOSBox, with QTEST.COM to see the screen
# and to make writes fail. The unit tests of the same core sources run in
# the other builds.
add_executable(qtest qtest-dos.cc)
add_dos_com(qtest)
target_link_libraries(qtest PRIVATE qhint_flags)
target_include_directories(qtest PRIVATE ${PROJECT_SOURCE_DIR})
# The size limit is the optimized program's, the one that is shipped: the
# build without the optimizer (dos-debug) is larger, and is built to test
# the run-time alone.
set(skip)
if(NOT CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  set(skip SKIP size)
endif()
qhint_add_script_tests(dos_test.sh dos
  ARGS ${PROJECT_BINARY_DIR}/qhint.com ${CMAKE_CURRENT_BINARY_DIR}/qtest.com
  ${skip})
qhint_add_script_tests(zip_test.sh packaging ARGS ${PROJECT_BINARY_DIR} none)

# The FreeDOS description's date, from a copy of the sources.
qhint_add_reproducible_tests()
