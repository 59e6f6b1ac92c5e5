# The tests of qhint on POSIX systems. Built for another machine, every
# one of them runs under its emulator but those that run the program
# under valgrind.
qhint_add_unit_tests(${PROJECT_SOURCE_DIR}/console/skip_written_test.cc)

set(environment)
if(qhint_runner)
  set(environment "QHINT_RUNNER=${qhint_runner}")
endif()

# The built program, run as a process.
set(e2e_groups keys fun unknown full failures echo redirect terminal tmux
  file_at_terminal short_write)
set(e2e_tmux_tools tmux)
set(e2e_terminal_tools script)
set(e2e_failures_tools prlimit)
set(e2e_file_at_terminal_tools script)
set(e2e_short_write_tools prlimit)
foreach(group IN LISTS e2e_groups)
  qhint_add_test(e2e.${group} TOOLS ${e2e_${group}_tools}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e_test.sh $<TARGET_FILE:qhint> ${group})
  set_tests_properties(e2e.${group} PROPERTIES ENVIRONMENT "${environment}")
endforeach()

# Memory errors and leaks in a few whole runs. Valgrind cannot run a
# sanitized build, nor a program of another machine.
if(NOT QHINT_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  set(under_valgrind valgrind -q --error-exitcode=1 --leak-check=full
      --errors-for-leak-kinds=all $<TARGET_FILE:qhint>)
  qhint_add_test(valgrind.no-topic TOOLS valgrind COMMAND ${under_valgrind})
  foreach(topic IN ITEMS nebil whale Mizo)
    qhint_add_test(valgrind.${topic} TOOLS valgrind
      COMMAND ${under_valgrind} ${topic})
  endforeach()
endif()

# What cmake --install and CPack make of the build. The machine's GNU
# triplet tells the package tests which names its packages must carry.
set(packaging_man_tools groff col)
set(packaging_zsh_tools zsh)
set(packaging_fish_tools fish)
set(packaging_deb_tools dpkg-deb dpkg-shlibdeps file)
set(packaging_lintian_tools ${packaging_deb_tools} lintian)
set(packaging_rpm_tools rpmbuild rpm rpm2cpio cpio)
set(packaging_rpmlint_tools ${packaging_rpm_tools} rpmlint)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(group IN ITEMS tree man bash zsh fish deb lintian rpm rpmlint tgz)
  qhint_add_test(packaging.${group} TOOLS ${packaging_${group}_tools}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging_test.sh
            ${PROJECT_BINARY_DIR} $<TARGET_FILE:qhint_list_topics> ${group})
  set_tests_properties(packaging.${group} PROPERTIES
    ENVIRONMENT "${environment};QHINT_TRIPLET=${triplet}")
endforeach()
# cpack first brings the build up to date, and two at once in one build
# folder trip over each other.
set_tests_properties(packaging.deb packaging.lintian packaging.rpm
  packaging.rpmlint packaging.tgz PROPERTIES RESOURCE_LOCK cpack)
