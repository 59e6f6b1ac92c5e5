# Makes the Windows Installer package of a Windows zip's files with
# msitools: wixl builds it from packaging/qhint.wxs, msibuild adds what
# wixl cannot.
#
#   cmake -DZIP=FILE -DMSI=FILE -DVERSION=X.Y.Z -DBITS=64|32 -P msi.cmake
#
# SOURCE_DATE_EPOCH set (packaging/dist.cmake sets it, and TZ=UTC). The
# same zip and version make the same bytes: the codes are derived from
# them, the package code from the bytes themselves, and the dates from
# SOURCE_DATE_EPOCH.
cmake_minimum_required(VERSION 3.25)
set(wxs ${CMAKE_CURRENT_LIST_DIR}/qhint.wxs)
foreach(tool wixl msibuild msiinfo faketime)
  find_program(QHINT_${tool} ${tool})
  if(NOT QHINT_${tool})
    message(FATAL_ERROR "msi: ${tool} is not installed "
      "(Debian: bash tests/install-tools.sh dist)")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${files}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "msi: failed (${status}): ${command}")
  endif()
endfunction()

# wixl takes the files by paths relative to where it runs (it refuses
# absolute ones), and stores each one's modification time in the cabinet:
# the zip's files, dated SOURCE_DATE_EPOCH.
set(tree ${MSI}.files)
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP}
  WORKING_DIRECTORY ${tree} RESULT_VARIABLE status)
get_filename_component(top ${ZIP} NAME_WLE)
set(files ${tree}/${top})
if(NOT status EQUAL 0 OR NOT EXISTS ${files}/qhint.exe)
  message(FATAL_ERROR "msi: ${ZIP} holds no ${top}/qhint.exe")
endif()
run(touch -d @$ENV{SOURCE_DATE_EPOCH} qhint.exe README.txt LICENSE.txt)

# Every code from the version and the size of Windows, as name-based
# UUIDs in a namespace of Qhint's own (its UpgradeCode): the product code
# changes with each version, as an upgrade needs, the components' codes
# only with the folder they install into. The package code (below) is
# that of the package's very bytes.
set(namespace CB5B8B9D-3017-40F7-9615-AD8D3B1294D8)
macro(code var name)
  string(UUID ${var} NAMESPACE ${namespace} NAME "${name}" TYPE SHA1 UPPER)
endmacro()
code(product "product ${VERSION} win${BITS}")
# The summary names the platform as Windows Installer does: x64, or Intel
# for 32-bit x86 (an installer that says x86 is refused, error 1633).
if(BITS EQUAL 64)
  set(arch x64)
  set(platform x64)
  set(defines -D Win64=yes -D ProgramFilesFolder=ProgramFiles64Folder)
else()
  set(arch x86)
  set(platform Intel)
  set(defines -D Win64=no -D ProgramFilesFolder=ProgramFilesFolder)
endif()
foreach(component Program Guide License)
  code(guid "component ${component} win${BITS}")
  list(APPEND defines -D ${component}Guid=${guid})
endforeach()

# wixl dates the summary with the time it runs: the clock it sees is
# stopped at SOURCE_DATE_EPOCH. Stopped, with -f: given a bare date,
# faketime starts the clock there and lets it run, and a wixl that takes
# longer than a second (on a busy machine) wrote another second.
execute_process(COMMAND date -u -d @$ENV{SOURCE_DATE_EPOCH} "+%Y-%m-%d %H:%M:%S"
  OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE ${MSI})
run(env TZ=UTC ${QHINT_faketime} -f ${when}
  ${QHINT_wixl} -a ${arch} -D Version=${VERSION} -D ProductCode=${product}
  ${defines} -o ${MSI} ${wxs})

# The folder first in the system PATH, taken out again on removal
# ([INSTALLDIR];[~]: appended as [~];DIR, its removal can leave a stray
# separator), through the Environment table and its two standard actions,
# which wixl has no element for. Its name: = set on install, - taken out
# on removal (wine 8 takes it out even without the -), * the system's
# variable. Then the package code: wixl ignores Package/@Id and writes a
# random one. Windows Installer takes two packages of one code for the
# same bytes, so the code is made from the bytes: the package is finished
# with no code (all zeros), and its summary then given the code of those
# bytes, whatever differs in them (the files, the tables, the tools that
# wrote them); the same bytes keep their code.
set(environment_table "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, \
`Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, \
`Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)")
set(path_entry "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) \
VALUES ('PATH', '=-*PATH', '[INSTALLDIR];[~]', 'Program')")
set(sequence "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES")
# wixl 0.106 (Debian 13) writes the table itself, empty, and msibuild
# refuses to make it again; wixl 0.101 (Debian 12) writes none.
execute_process(COMMAND ${QHINT_msiinfo} tables ${MSI}
  OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msi: msiinfo could not read the tables of ${MSI} (${status})")
endif()
set(create_environment -q "${environment_table}")
if(tables MATCHES "(^|\n)Environment(\n|$)")
  set(create_environment)
endif()
# Each argument quoted: the semicolons in them are not CMake's.
execute_process(COMMAND ${QHINT_msibuild} ${MSI} ${create_environment}
    -q "${path_entry}" -q "${sequence} ('RemoveEnvironmentStrings', 3100)"
    -q "${sequence} ('WriteEnvironmentStrings', 5200)"
    -s "Qhint ${VERSION}" Quandrel "${platform};1033" "{00000000-0000-0000-0000-000000000000}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msi: msibuild could not finish ${MSI} (${status})")
endif()
file(SHA256 ${MSI} msi_hash)
code(package "package ${msi_hash}")
execute_process(COMMAND ${QHINT_msibuild} ${MSI}
    -s "Qhint ${VERSION}" Quandrel "${platform};1033" "{${package}}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msi: msibuild could not give ${MSI} its package code (${status})")
endif()
file(REMOVE_RECURSE ${tree})
