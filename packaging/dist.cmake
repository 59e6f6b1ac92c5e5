# Makes every release file into OUT: each preset in PRESETS is built in a
# folder of its own below BUILD, without its tests, and packaged with the
# generators its platform names; then SHA256SUMS, in the form sha256sum -c
# reads.
#
#   cmake -DSOURCE=DIR -DBUILD=DIR -DOUT=DIR -DPRESETS=NAME;...
#         -DMAINTAINER=... -DHOMEPAGE=... -P dist.cmake
#
# The same commit makes the same bytes: every date is the sources' date
# (cmake/SourceDate.cmake), and nothing is taken from the time, the
# locale, the user, the umask, the paths of the folders or the order in
# which the file system lists files.
include(${SOURCE}/cmake/SourceDate.cmake)
qhint_source_date_epoch(epoch ${SOURCE})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)

# Each step runs with the umask 022: the modes of what it makes are the
# same for all.
function(run)
  execute_process(COMMAND sh -c "umask 022 && exec \"$@\"" sh ${ARGN}
    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "dist: failed (${status}): ${command}")
  endif()
endfunction()

set(packages ${BUILD}/dist-packages)
file(REMOVE_RECURSE ${packages})
set(made)
foreach(preset IN LISTS PRESETS)
  set(tree ${BUILD}/dist-${preset})
  run(${CMAKE_COMMAND} --preset ${preset} -B ${tree} -DBUILD_TESTING=OFF
    -DQHINT_MAINTAINER=${MAINTAINER} -DQHINT_HOMEPAGE=${HOMEPAGE})
  run(${CMAKE_COMMAND} --build ${tree} --parallel)
  # Each generator of the build makes one file, and a new one.
  file(GLOB before LIST_DIRECTORIES false ${packages}/*)
  run(${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${packages})
  file(GLOB after LIST_DIRECTORIES false RELATIVE ${packages} ${packages}/*)
  list(TRANSFORM before REPLACE "^.*/" "")
  list(REMOVE_ITEM after ${before})
  include(${tree}/CPackConfig.cmake)
  list(LENGTH CPACK_GENERATOR wanted)
  list(LENGTH after count)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "dist: ${preset}: ${wanted} packages wanted "
      "(${CPACK_GENERATOR}), made: ${after}")
  endif()
  list(APPEND made ${after})
endforeach()
list(SORT made)

# cpack puts the files in an archive in the order the file system lists
# them, and gives them the owner of the one who packages: each package is
# written anew in the order of the names, owned by root.
foreach(name IN LISTS made)
  run(sh ${SOURCE}/packaging/canonical.sh ${packages}/${name})
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(sums "")
foreach(name IN LISTS made)
  file(COPY_FILE ${packages}/${name} ${OUT}/${name})
  file(SHA256 ${OUT}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")
file(GLOB written ${OUT}/*)
file(CHMOD ${written} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "dist: ${OUT}")
foreach(name IN LISTS made ITEMS SHA256SUMS)
  message(STATUS "  ${name}")
endforeach()
