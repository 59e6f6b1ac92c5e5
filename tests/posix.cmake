# The tests of qhint on POSIX systems. Built for another machine, every
# one of them runs under its emulator but those that run the program
# under valgrind.
qhint_add_unit_tests(${PROJECT_SOURCE_DIR}/console/skip_written_test.cc)

set(environment)
if(qhint_runner)
  set(environment "QHINT_RUNNER=${qhint_runner}")
endif()

# The built program, run as a process, in the groups that the script has
# for this platform; the static one of the tarball too, where there is one
# (e2e-static.GROUP), since its C library is another.
qhint_add_script_tests(e2e_test.sh e2e
  ARGS $<TARGET_FILE:qhint> ENVIRONMENT ${environment})
if(QHINT_STATIC)
  qhint_add_script_tests(e2e_test.sh e2e-static
    ARGS $<TARGET_FILE:qhint_static> ENVIRONMENT ${environment})
endif()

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

# The runner of the catalogue of faults, on catalogues of its own, once,
# in a native build. The runner works on the files that git tracks, so
# sources outside a git checkout (the source tarball) have no runner to
# test.
if(EXISTS ${PROJECT_SOURCE_DIR}/.git AND NOT CMAKE_CROSSCOMPILING)
  qhint_add_script_tests(faults_test.sh faults)
endif()

# The scripts that run the tests and the benchmark, with stand-ins for
# what they drive: once, in a native build. The benchmark's floor is
# x86_64 code.
if(NOT CMAKE_CROSSCOMPILING)
  set(skip)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
    set(skip bench)
  endif()
  qhint_add_script_tests(machinery_test.sh machinery ARGS $<TARGET_FILE:qhint> SKIP ${skip})
endif()

# What cmake --install and CPack make of the build. The machine's GNU
# triplet tells the package tests which names its packages must carry.
set(unpackaged)
if(QHINT_SANITIZE)
  # A sanitized program needs the sanitizers' libraries: it is never
  # packaged as a .deb or an .rpm.
  set(unpackaged deb lintian rpm rpmlint complete-deb complete-rpm)
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
# The tree that cmake --install makes is checked where this configuration
# puts it: its prefix and folders, as a distribution may set them.
set(configured
  QHINT_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}
  QHINT_INSTALL_BINDIR=${CMAKE_INSTALL_BINDIR}
  QHINT_INSTALL_MANDIR=${CMAKE_INSTALL_MANDIR}
  QHINT_INSTALL_DOCDIR=${CMAKE_INSTALL_DOCDIR}
  QHINT_BASH_COMPLETION_DIR=${QHINT_BASH_COMPLETION_DIR}
  QHINT_ZSH_COMPLETION_DIR=${QHINT_ZSH_COMPLETION_DIR}
  QHINT_FISH_COMPLETION_DIR=${QHINT_FISH_COMPLETION_DIR})
# And the program is checked for what the link flags in effect ask.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
list(APPEND configured
  "QHINT_LINK_FLAGS=${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}}")
# Three scripts check it: the installed tree and the man page
# (install_test.sh), the shell completions (completion_test.sh) and the
# Linux packages (linux_packages_test.sh), each group a test
# packaging.GROUP.
foreach(script IN ITEMS install_test.sh completion_test.sh linux_packages_test.sh)
  qhint_add_script_tests(${script} packaging
    ARGS ${PROJECT_BINARY_DIR} $<TARGET_FILE:qhint_list_topics> SKIP ${unpackaged}
    ENVIRONMENT ${environment} QHINT_TRIPLET=${triplet} ${configured})
endforeach()

# Every list of the topics held to the program's own table, and README.md's
# Usage table to the one the documents are made from.
qhint_add_script_tests(topics_test.sh topics
  ARGS $<TARGET_FILE:qhint_list_topics> ENVIRONMENT ${environment})

# CMakePresets.json and README.md's table of Linux machines, as the table
# of targets gives them: a row added to cmake/machines.txt and not written
# out fails the test command, not CI alone.
qhint_add_test(machines.presets
  COMMAND ${CMAKE_COMMAND} -DCHECK=ON -P ${PROJECT_SOURCE_DIR}/cmake/machine_presets.cmake)

# Packages made by hand from a copy of the sources, and their dates: the
# same for every posix build, so made by the native ones alone (and never
# by the sanitized one, which is not packaged).
if(NOT CMAKE_CROSSCOMPILING AND NOT QHINT_SANITIZE)
  qhint_add_reproducible_tests()
endif()

# The packages of the distributions' builds bring every tool that these
# tests drive: each has its row in the table they are made from.
qhint_check_tools(${CMAKE_CURRENT_SOURCE_DIR}/tools.txt)
