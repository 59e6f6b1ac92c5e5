# The tests of qhint.com, under DOSBox, with QTEST.COM to see the screen
# and to make writes fail. The unit tests of the same core sources run in
# the other builds.
add_executable(qtest qtest-dos.cc)
add_dos_com(qtest)
target_link_libraries(qtest PRIVATE qhint_flags)
target_include_directories(qtest PRIVATE ${PROJECT_SOURCE_DIR})
qhint_add_script_tests(dos_test.sh dos
  ARGS ${PROJECT_BINARY_DIR}/qhint.com ${CMAKE_CURRENT_BINARY_DIR}/qtest.com)
qhint_add_script_tests(zip_test.sh packaging ARGS ${PROJECT_BINARY_DIR} none)

# The FreeDOS description's date, from a copy of the sources.
qhint_add_reproducible_tests()
