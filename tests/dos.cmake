# The tests of qhint.com, under DOSBox, with QTEST.COM to see the screen
# and to make writes fail. The unit tests of the same core sources run in
# the other builds.
add_dos_com(qtest qtest-dos.cc)
foreach(group IN ITEMS keys fun tails screen failure)
  qhint_add_test(dos.${group} TOOLS dosbox
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dos_test.sh
            ${PROJECT_BINARY_DIR}/qhint.com
            ${CMAKE_CURRENT_BINARY_DIR}/qtest.com ${group})
endforeach()
qhint_add_test(packaging.dos-zip
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging_test.sh
          ${PROJECT_BINARY_DIR} none dos-zip)
