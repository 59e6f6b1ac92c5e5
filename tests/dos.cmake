# The tests of qhint.com, under DOSBox, with QTEST.COM to see the screen
# and to make writes fail. The unit tests of the same core sources run in
# the other builds.
add_executable(qtest qtest-dos.cc)
add_dos_com(qtest)
target_link_libraries(qtest PRIVATE qhint_flags)
target_include_directories(qtest PRIVATE ${PROJECT_SOURCE_DIR})
qhint_groups(dos_test.sh dos)
foreach(group IN LISTS dos_groups)
  qhint_add_test(dos.${group} TOOLS ${dos_${group}_tools}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dos_test.sh
            ${PROJECT_BINARY_DIR}/qhint.com
            ${CMAKE_CURRENT_BINARY_DIR}/qtest.com ${group})
endforeach()
qhint_groups(packaging_test.sh packaging)
foreach(group IN LISTS packaging_groups)
  qhint_add_test(packaging.${group} TOOLS ${packaging_${group}_tools}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging_test.sh
            ${PROJECT_BINARY_DIR} none ${group})
endforeach()

# The FreeDOS description's date, from a copy of the sources.
qhint_add_reproducible_tests()
