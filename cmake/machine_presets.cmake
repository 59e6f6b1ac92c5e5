# Writes CMakePresets.json from the presets that name no machine,
# cmake/presets.json.in, and the table of Linux machines, cmake/machines.txt:
# for each machine linux-DEBIAN to configure, build, test and run as a
# workflow, and the list of presets that the dist builds.
#
#   cmake -P cmake/machine_presets.cmake              writes the file anew
#   cmake -DCHECK=ON -P cmake/machine_presets.cmake   fails if the file is
#                                                     not what those two give
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)
qhint_machines()
get_filename_component(file ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json ABSOLUTE)

set(configure)
set(build)
set(test)
set(workflow)
set(dist)
foreach(debian triplet musl uname qemu description IN ZIP_LISTS
    qhint_machines_debian qhint_machines_triplet qhint_machines_musl
    qhint_machines_uname qhint_machines_qemu qhint_machines_description)
  set(name linux-${debian})
  list(APPEND dist ${name})
  if(qemu STREQUAL "-")
    set(where "on this machine")
    set(under)
    set(emulator)
  else()
    set(where "under qemu")
    set(under " under qemu")
    set(emulator ",\n        \"QHINT_EMULATOR\": \"${qemu}\"")
  endif()
  string(CONFIGURE [=[
    {
      "name": "@name@",
      "displayName": "Linux on @description@, @where@",
      "inherits": "linux",
      "cacheVariables": {
        "QHINT_TRIPLET": "@triplet@",
        "QHINT_MUSL": "@musl@",
        "QHINT_MACHINE": "@uname@"@emulator@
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
      "displayName": "Build for Linux on @debian@ and run every test@under@",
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
# The dist builds every machine's preset, then the other platforms'.
list(APPEND dist windows windows32 dos)
foreach(kind configure build test workflow)
  # Each block takes the line of its name in the template.
  string(REGEX REPLACE "\n$" "" ${kind} "${${kind}}")
endforeach()
file(READ ${CMAKE_CURRENT_LIST_DIR}/presets.json.in template)
string(CONFIGURE "${template}" presets @ONLY)

if(CHECK)
  file(READ ${file} written)
  if(NOT written STREQUAL presets)
    message(FATAL_ERROR "CMakePresets.json is not what cmake/presets.json.in and "
      "cmake/machines.txt give: write it anew with cmake -P cmake/machine_presets.cmake")
  endif()
else()
  file(WRITE ${file} "${presets}")
endif()
