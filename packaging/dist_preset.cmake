# One preset's share of the release files, in two steps of the dist's
# graph (packaging/dist.cmake):
#
#   cmake -DSTEP=configure|package -DSOURCE=DIR -DBUILD=DIR -DPRESET=NAME
#         -DGENERATOR=NAME -DSETTINGS=FILE|... [-DMAKE=MAKE] -P dist_preset.cmake
#
# configure: the preset configured without its tests in BUILD/dist-PRESET
# (a tree kept from run to run), with the maintainer and home page of the
# SETTINGS; then BUILD/dist-stamps/PRESET.configured is touched.
#
# package: the tree built, incrementally (cmake --build configures it
# again when its inputs changed). Then its packages are made, only when
# their inputs changed since they were last made: what the tree installs,
# by default and in each of cpack's components (each file's name, type,
# mode and bytes), its CPack settings and every
# file they name, the SETTINGS and the files they name, this script,
# packaging/canonical.sh, packaging/authenticode.cmake, the date and
# cmake's version; their hash is kept in BUILD/dist-stamps/PRESET.inputs
# (and what it is the hash of, in BUILD/dist-PRESET.inputs.txt).
# cpack packages the tree into BUILD/dist-PRESET.cpack with the generators
# its platform names, qhint.exe is signed in the Windows zips with
# CODESIGN_CERT, and each package is written anew canonically (cpack puts
# the files in an archive in the order the file system lists them, and
# gives them the owner of the one who packages: packaging/canonical.sh);
# each is then moved among the release files, BUILD/dist-packages, unless
# the same bytes are there already. BUILD/dist-stamps/PRESET.list names
# them with their sha256 sums, and is rewritten only when that changes.
#
# What each step printed goes to BUILD/dist-PRESET.log (the configure's to
# BUILD/dist-PRESET.configure.log), shown whole when a step fails. With
# MAKE (which the dist build passes when make runs it, so that the
# command names $(MAKE)), the build takes part in that make's job server.
cmake_minimum_required(VERSION 3.25)
set(tree ${BUILD}/dist-${PRESET})
set(stamps ${BUILD}/dist-stamps)
set(made ${BUILD}/dist-packages)
string(REPLACE "|" ";" SETTINGS "${SETTINGS}")
foreach(file IN LISTS SETTINGS)
  include(${file})
endforeach()
file(STRINGS ${stamps}/epoch.txt epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)

if(STEP STREQUAL "configure")
  set(log ${tree}.configure.log)
else()
  set(log ${tree}.log)
endif()
file(WRITE ${log} "")

# step(COMMAND...): runs it from the sources, its output added to the log.
function(step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  file(APPEND ${log} "${output}")
  if(NOT status EQUAL 0)
    file(READ ${log} output)
    message("${output}")
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "dist: ${PRESET}: failed (${status}): ${command}")
  endif()
endfunction()

# The configure, also before a build whose tree is gone.
if(STEP STREQUAL "configure" OR NOT EXISTS ${tree}/CMakeCache.txt)
  step(${CMAKE_COMMAND} --preset ${PRESET} -B ${tree} -G ${GENERATOR} -DBUILD_TESTING=OFF
    -DQHINT_MAINTAINER=${MAINTAINER} -DQHINT_HOMEPAGE=${HOMEPAGE})
  message(STATUS "dist: ${PRESET}: configured")
endif()
if(STEP STREQUAL "configure")
  file(TOUCH ${stamps}/${PRESET}.configured)
  return()
endif()

# The build, with the jobs that the job server of MAKEFLAGS hands out
# (cmake --build asks for none of its own).
step(${CMAKE_COMMAND} --build ${tree})

# The inputs of the packages: what the tree installs, by default and in
# each component that cpack packages (a package's component may be left
# out of the default install), each into a folder of its own.
include(${tree}/CPackConfig.cmake)
set(installed ${tree}.installed)
file(REMOVE_RECURSE ${installed})
step(${CMAKE_COMMAND} -E env DESTDIR=${installed}/default ${CMAKE_COMMAND} --install ${tree})
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  step(${CMAKE_COMMAND} -E env DESTDIR=${installed}/component-${component}
    ${CMAKE_COMMAND} --install ${tree} --component ${component})
endforeach()
execute_process(COMMAND find . -mindepth 1 -printf "%P %y %m %l\n"
  WORKING_DIRECTORY ${installed} OUTPUT_VARIABLE entries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dist: ${PRESET}: cannot list what the tree installs")
endif()
string(REGEX REPLACE "\n$" "" entries "${entries}")
string(REPLACE "\n" ";" entries "${entries}")
list(SORT entries)
set(inputs "cmake ${CMAKE_VERSION}\ndate ${epoch}\nsettings ${SETTINGS}\n")
foreach(entry IN LISTS entries)
  string(APPEND inputs "installs ${entry}")
  if(entry MATCHES "^([^ ]+) f ")
    file(SHA256 ${installed}/${CMAKE_MATCH_1} hash)
    string(APPEND inputs " ${hash}")
  endif()
  string(APPEND inputs "\n")
endforeach()
file(REMOVE_RECURSE ${installed})
# The CPack settings, and every file that they or the settings name (the
# script cpack reads before each package, the files it takes in).
set(named)
foreach(file IN LISTS SETTINGS ITEMS ${tree}/CPackConfig.cmake)
  file(READ ${file} text)
  string(APPEND inputs "file ${file}\n${text}\n")
  # No bracket in a path: one would hold the list's ; in an item.
  string(REGEX MATCHALL "/[^][\";\n ]+" paths "${text}")
  list(APPEND named ${paths})
endforeach()
list(REMOVE_DUPLICATES named)
list(SORT named)
foreach(file IN LISTS named ITEMS ${CMAKE_CURRENT_LIST_FILE}
    ${SOURCE}/packaging/canonical.sh ${SOURCE}/packaging/authenticode.cmake)
  if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
    file(SHA256 ${file} hash)
    string(APPEND inputs "named ${file} ${hash}\n")
  endif()
endforeach()
file(WRITE ${tree}.inputs.txt "${inputs}")
string(SHA256 inputs_hash "${inputs}")

# Up to date when the inputs are those the packages were made of, and the
# packages are there as made.
set(up_to_date FALSE)
if(EXISTS ${stamps}/${PRESET}.inputs AND EXISTS ${stamps}/${PRESET}.list)
  file(READ ${stamps}/${PRESET}.inputs last)
  if(last STREQUAL "${inputs_hash}\n")
    set(up_to_date TRUE)
    file(STRINGS ${stamps}/${PRESET}.list lines)
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^([0-9a-f]+)  (.+)$" line "${line}")
      set(name ${CMAKE_MATCH_2})
      set(wanted ${CMAKE_MATCH_1})
      set(hash "")
      if(EXISTS ${made}/${name})
        file(SHA256 ${made}/${name} hash)
      endif()
      if(NOT hash STREQUAL wanted)
        set(up_to_date FALSE)
      endif()
    endforeach()
  endif()
endif()
if(up_to_date)
  message(STATUS "dist: ${PRESET}: its packages are up to date")
  return()
endif()

include(${SOURCE}/packaging/authenticode.cmake)
set(packages ${tree}.cpack)
file(REMOVE_RECURSE ${packages})
step(${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${packages})
# Each generator of the build makes one file.
file(GLOB files LIST_DIRECTORIES false RELATIVE ${packages} ${packages}/*)
list(LENGTH CPACK_GENERATOR wanted)
list(LENGTH files count)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "dist: ${PRESET}: ${wanted} packages wanted "
    "(${CPACK_GENERATOR}), made: ${files} (its log: ${log})")
endif()
list(SORT files)

# qhint.exe signed where the Windows zips hold it, before they are
# written anew and before the MSIs take it from them: an MSI then installs
# the signed program.
if(CODESIGN_CERT)
  qhint_authenticode_check("${CODESIGN_CERT}" "${CODESIGN_KEY}")
  foreach(name IN LISTS files)
    if(name MATCHES "^(.+-win(64|32))\\.zip$")
      set(top ${CMAKE_MATCH_1})
      set(unpacked ${packages}/${top}.signing)
      file(REMOVE_RECURSE ${unpacked})
      file(MAKE_DIRECTORY ${unpacked})
      step(sh -c "cd \"$1\" && \"$0\" -E tar xf \"$2\"" ${CMAKE_COMMAND} ${unpacked}
        ${packages}/${name})
      qhint_authenticode_sign(${unpacked}/${top}/qhint.exe ${CODESIGN_CERT} ${CODESIGN_KEY}
        ${HOMEPAGE} ${epoch})
      # In any order: the rewrite below puts the entries in order.
      file(REMOVE ${packages}/${name})
      step(sh -c "cd \"$1\" && \"$0\" -E tar cf \"$2\" --format=zip \"$3\""
        ${CMAKE_COMMAND} ${unpacked} ${packages}/${name} ${top})
      file(REMOVE_RECURSE ${unpacked})
    endif()
  endforeach()
endif()

set(list "")
foreach(name IN LISTS files)
  step(sh ${SOURCE}/packaging/canonical.sh ${packages}/${name})
  file(SHA256 ${packages}/${name} hash)
  set(old "")
  if(EXISTS ${made}/${name})
    file(SHA256 ${made}/${name} old)
  endif()
  if(old STREQUAL hash)
    file(REMOVE ${packages}/${name})
  else()
    file(RENAME ${packages}/${name} ${made}/${name})
    message(STATUS "dist: made ${name}")
  endif()
  string(APPEND list "${hash}  ${name}\n")
endforeach()
file(REMOVE_RECURSE ${packages})
file(WRITE ${stamps}/${PRESET}.list.new "${list}")
file(COPY_FILE ${stamps}/${PRESET}.list.new ${stamps}/${PRESET}.list ONLY_IF_DIFFERENT)
file(REMOVE ${stamps}/${PRESET}.list.new)
file(WRITE ${stamps}/${PRESET}.inputs "${inputs_hash}\n")
message(STATUS "dist: ${PRESET}: packaged ${files}")
