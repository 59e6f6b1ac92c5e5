# One preset's share of the release files (packaging/dist.cmake runs one
# of these for every preset, side by side): the preset configured and
# built without its tests in BUILD/dist-PRESET, and packaged by cpack into
# PACKAGES/PRESET, which holds nothing else. What each step printed goes
# to BUILD/dist-PRESET.log, shown whole when a step fails.
#
#   cmake -DSOURCE=DIR -DBUILD=DIR -DPACKAGES=DIR -DPRESET=NAME
#         -DMAINTAINER=... -DHOMEPAGE=... [-DJOBS=N] -P dist_preset.cmake
#
# The build runs N jobs, one by default: the presets already run side by
# side, and the CMAKE_BUILD_PARALLEL_LEVEL that tests/jobs.sh exports for
# a build of its own would have each of them run the whole count.
set(tree ${BUILD}/dist-${PRESET})
set(log ${tree}.log)
file(WRITE ${log} "")
file(REMOVE_RECURSE ${PACKAGES}/${PRESET})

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

step(${CMAKE_COMMAND} --preset ${PRESET} -B ${tree} -DBUILD_TESTING=OFF
  -DQHINT_MAINTAINER=${MAINTAINER} -DQHINT_HOMEPAGE=${HOMEPAGE})
if(NOT JOBS)
  set(JOBS 1)
endif()
step(${CMAKE_COMMAND} --build ${tree} --parallel ${JOBS})
step(${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${PACKAGES}/${PRESET})
