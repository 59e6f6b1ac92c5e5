# Makes every release file into OUT: the .deb and the tarball from the
# finished build in BUILD, and the Windows and DOS zips from builds of
# their own below it; then SHA256SUMS, in the form sha256sum -c reads.
#
#   cmake -DSOURCE=DIR -DBUILD=DIR -DOUT=DIR -DGENERATOR=NAME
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
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "dist: failed (${status}): ${command}")
  endif()
endfunction()

set(packages ${BUILD}/dist-packages)
file(REMOVE_RECURSE ${packages})

# The Linux packages, from this build.
foreach(generator IN ITEMS DEB TGZ)
  run(${CMAKE_CPACK_COMMAND} -G ${generator} --config ${BUILD}/CPackConfig.cmake
    -B ${packages})
endforeach()

# Each other platform, built with its toolchain and packaged.
foreach(platform IN ITEMS windows dos)
  if(platform STREQUAL "windows")
    set(toolchain mingw-w64-x86_64.cmake)
    set(type Release)
  else()
    set(toolchain dos-i386.cmake)
    set(type MinSizeRel)
  endif()
  set(tree ${BUILD}/dist-${platform})
  run(${CMAKE_COMMAND} -S ${SOURCE} -B ${tree} -G ${GENERATOR}
    --toolchain ${SOURCE}/cmake/${toolchain}
    -DCMAKE_BUILD_TYPE=${type} -DBUILD_TESTING=OFF
    -DQHINT_MAINTAINER=${MAINTAINER} -DQHINT_HOMEPAGE=${HOMEPAGE})
  run(${CMAKE_COMMAND} --build ${tree})
  run(${CMAKE_CPACK_COMMAND} --config ${tree}/CPackConfig.cmake -B ${packages})
endforeach()

file(GLOB made LIST_DIRECTORIES false RELATIVE ${packages}
  ${packages}/*.deb ${packages}/*.tar.gz ${packages}/*.zip)
list(SORT made)
list(LENGTH made count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "dist: four packages wanted, made: ${made}")
endif()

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
