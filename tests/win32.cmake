# The tests of qhint.exe, under wine: the unit tests, the end-to-end
# groups that a Windows command line can carry, and the zip.
# The link time, from a copy of the sources; no Windows program runs.
qhint_add_reproducible_tests()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  # Nothing runs a Windows program here: every test is there, skipped.
  qhint_groups(e2e_test.sh e2e)
  qhint_groups(zip_test.sh packaging)
  list(TRANSFORM e2e_groups PREPEND e2e. OUTPUT_VARIABLE e2e_tests)
  list(TRANSFORM packaging_groups PREPEND packaging. OUTPUT_VARIABLE packaging_tests)
  foreach(test IN ITEMS unit ${e2e_tests} ${packaging_tests})
    qhint_add_test(${test} TOOLS wine)
  endforeach()
  return()
endif()

qhint_add_unit_tests(
  ${PROJECT_SOURCE_DIR}/console/reason-win32.cc
  ${PROJECT_SOURCE_DIR}/console/reason-win32_test.cc
  ${PROJECT_SOURCE_DIR}/console/write_whole_test.cc)
# The helper that paints a console, runs qhint in it and reads the cells
# back (e2e.console).
add_executable(qtest qtest-win32.cc)
target_link_libraries(qtest PRIVATE qhint_flags)
qhint_add_script_tests(e2e_test.sh e2e ARGS $<TARGET_FILE:qhint> TESTS e2e_tests)
qhint_add_script_tests(zip_test.sh packaging
  ARGS ${PROJECT_BINARY_DIR} none TESTS packaging_tests)

# Every test shares one wine server and a prefix in the build tree, which
# keeps the suite quick and the home folder untouched.
find_program(QHINT_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
  DOC "The wineserver that the tests wait for")
set(wine_environment
  WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix
  WINEDEBUG=-all
  # No Mono or Gecko installer at the prefix's creation.
  WINEDLLOVERRIDES=mscoree,mshtml=)
foreach(action IN ITEMS start stop)
  add_test(NAME wine.${action}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine_server.sh ${action}
            ${CMAKE_CROSSCOMPILING_EMULATOR} ${QHINT_WINESERVER})
  set_tests_properties(wine.${action} PROPERTIES ENVIRONMENT "${wine_environment}")
endforeach()
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(unit PROPERTIES
  FIXTURES_REQUIRED wine ENVIRONMENT "${wine_environment}")
set_tests_properties(${e2e_tests} ${packaging_tests} PROPERTIES
  FIXTURES_REQUIRED wine
  ENVIRONMENT "${wine_environment};QHINT_RUNNER=${qhint_runner};QHINT_SYSTEM=windows")
set_property(TEST e2e.console APPEND PROPERTY
  ENVIRONMENT QHINT_QTEST=$<TARGET_FILE:qtest>)
