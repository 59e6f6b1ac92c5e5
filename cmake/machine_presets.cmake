# Writes CMakePresets.json from the presets that name no target,
# cmake/presets.json.in, and the table of targets, cmake/machines.txt: for
# each target its configure, build, test and workflow presets, and the
# list of presets that the dist builds. And from the same table the
# README's table of Linux machines, the first table after its heading
# "## Linux machines": a row a machine, its description without the
# Debian name in brackets, then its Debian, rpm and uname names.
#
#   cmake -P cmake/machine_presets.cmake              writes both anew
#   cmake -DCHECK=ON -P cmake/machine_presets.cmake   fails if either is
#                                                     not what those give
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
qhint_targets()
get_filename_component(file ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json ABSOLUTE)

set(configure)
set(build)
set(test)
set(workflow)
set(dist)
foreach(name kind of type triplet musl machine qemu description IN ZIP_LISTS
    qhint_targets_target qhint_targets_kind qhint_targets_of qhint_targets_build
    qhint_targets_triplet qhint_targets_musl qhint_targets_machine qhint_targets_qemu
    qhint_targets_description)
  # The dist builds every target but the variants, in the table's order.
  if(of STREQUAL "-")
    list(APPEND dist ${name})
  endif()

  # What the configure preset holds besides its name: each kind's own.
  set(variables)
  if(NOT type STREQUAL "-")
    set(variables "\"CMAKE_BUILD_TYPE\": \"${type}\"")
  endif()
  if(NOT of STREQUAL "-")
    # A variant is its target built otherwise.
    set(shown "The ${description}, which must link and pass all the same")
    set(inherits ${of})
    set(toolchain)
  elseif(kind STREQUAL "linux")
    string(REGEX REPLACE "^linux-" "" debian ${name})
    if(qemu STREQUAL "-")
      set(where "on this machine")
    else()
      set(where "under qemu")
    endif()
    set(shown "Linux on ${description}, ${where}")
    set(inherits linux)
    set(toolchain)
    list(APPEND variables "\"QHINT_TRIPLET\": \"${triplet}\"" "\"QHINT_MUSL\": \"${musl}\""
      "\"QHINT_MACHINE\": \"${machine}\"")
    if(NOT qemu STREQUAL "-")
      list(APPEND variables "\"QHINT_EMULATOR\": \"${qemu}\"")
    endif()
  elseif(kind STREQUAL "windows")
    set(shown "${description}, cross-built with mingw-w64, tested under wine")
    set(inherits mingw)
    set(toolchain)
    list(APPEND variables "\"QHINT_TRIPLET\": \"${triplet}\"")
  elseif(kind STREQUAL "dos")
    set(shown "${description} (qhint.com), built with the host's g++, tested under DOSBox")
    set(inherits dev)
    set(toolchain "\n      \"toolchainFile\": \"\${sourceDir}/cmake/dos-i386.cmake\",")
  else()
    message(FATAL_ERROR "cmake/machines.txt: ${name}: no kind ${kind}")
  endif()
  # What its workflow does, in words.
  if(kind STREQUAL "linux")
    if(qemu STREQUAL "-")
      set(under)
    else()
      set(under " under qemu")
    endif()
    set(steps "Build for Linux on ${debian} and run every test${under}")
  elseif(kind STREQUAL "windows")
    set(steps "Cross-build for ${description} and run every test under wine")
  else()
    set(steps "Build the ${description} and run its suite under DOSBox")
  endif()

  list(JOIN variables ",\n        " variables)
  string(CONFIGURE [=[
    {
      "name": "@name@",
      "displayName": "@shown@",
      "inherits": "@inherits@",@toolchain@
      "cacheVariables": {
        @variables@
      }
    },
]=] entry @ONLY)
  string(APPEND configure "${entry}")
  string(CONFIGURE [=[
    {
      "name": "@name@",
      "configurePreset": "@name@",
      "inherits": "builds"
    },
]=] entry @ONLY)
  string(APPEND build "${entry}")
  string(CONFIGURE [=[
    {
      "name": "@name@",
      "inherits": "tests",
      "configurePreset": "@name@"
    },
]=] entry @ONLY)
  string(APPEND test "${entry}")
  string(CONFIGURE [=[
    {
      "name": "@name@",
      "displayName": "@steps@",
      "steps": [
        {
          "type": "configure",
          "name": "@name@"
        },
        {
          "type": "build",
          "name": "@name@"
        },
        {
          "type": "test",
          "name": "@name@"
        }
      ]
    },
]=] entry @ONLY)
  string(APPEND workflow "${entry}")
endforeach()
foreach(kind configure build test workflow)
  # Each block takes the line of its name in the template.
  string(REGEX REPLACE "\n$" "" ${kind} "${${kind}}")
endforeach()
file(READ ${CMAKE_CURRENT_LIST_DIR}/presets.json.in template)
string(CONFIGURE "${template}" presets @ONLY)
# No preset names a number of jobs: a fixed one oversubscribes a small
# machine and leaves a big one idle. tests/jobs.sh gives it, from the
# cores of the machine that runs them.
if(presets MATCHES "\"jobs\"")
  message(FATAL_ERROR "cmake/presets.json.in names a number of jobs: leave it out, "
    "cmake --build and ctest take it from tests/jobs.sh")
endif()

# The README's table of Linux machines.
qhint_machines()
set(rows "| Machine | DEBARCH | RPMARCH | UNAME |\n|---|---|---|---|\n")
foreach(debian rpm uname description IN ZIP_LISTS
    qhint_machines_debian qhint_machines_rpm qhint_machines_uname qhint_machines_description)
  string(REPLACE " (${debian})" "" description "${description}")
  string(APPEND rows "| ${description} | `${debian}` | `${rpm}` | `${uname}` |\n")
endforeach()
get_filename_component(readme ${CMAKE_CURRENT_LIST_DIR}/../README.md ABSOLUTE)
file(READ ${readme} readme_text)
string(FIND "${readme_text}" "\n## Linux machines\n" heading)
if(heading EQUAL -1)
  message(FATAL_ERROR "README.md has no heading ## Linux machines, for the table of Linux machines")
endif()
string(SUBSTRING "${readme_text}" ${heading} -1 after)
string(FIND "${after}" "\n|" start)
string(FIND "${after}" "\n\n" end)
# The table's lines, up to the first that is no row.
string(SUBSTRING "${after}" ${start} -1 table)
string(REGEX MATCH "^(\n\\|[^\n]*)+" table "${table}")
string(LENGTH "${table}" length)
if(start EQUAL -1 OR length EQUAL 0)
  message(FATAL_ERROR "README.md has no table after its heading ## Linux machines")
endif()
math(EXPR start "${heading} + ${start} + 1")
math(EXPR length "${length} - 1")
string(SUBSTRING "${readme_text}" 0 ${start} before)
math(EXPR rest "${start} + ${length} + 1")
string(SUBSTRING "${readme_text}" ${rest} -1 rest)
set(readme_new "${before}${rows}${rest}")

if(CHECK)
  file(READ ${file} written)
  if(NOT written STREQUAL presets)
    message(FATAL_ERROR "CMakePresets.json is not what cmake/presets.json.in and "
      "cmake/machines.txt give: write it anew with cmake -P cmake/machine_presets.cmake")
  endif()
  if(NOT readme_text STREQUAL readme_new)
    message(FATAL_ERROR "README.md's table of Linux machines is not what "
      "cmake/machines.txt gives: write it anew with cmake -P cmake/machine_presets.cmake")
  endif()
else()
  file(WRITE ${file} "${presets}")
  if(NOT readme_text STREQUAL readme_new)
    file(WRITE ${readme} "${readme_new}")
  endif()
endif()
