# Makes every release file into OUT: each preset in PRESETS is built in a
# folder of its own below BUILD, without its tests, and packaged with the
# generators its platform names; then SHA256SUMS, in the form sha256sum -c
# reads.
#
#   cmake -DSOURCE=DIR -DBUILD=DIR -DOUT=DIR -DPRESETS=NAME;...
#         -DMAINTAINER=... -DHOMEPAGE=... [-DRPM_RECIPE=FILE]
#         [-DRELEASE_URL=BASE] [-DSIGNING_KEY=FINGERPRINT]
#         [-DCODESIGN_CERT=FILE -DCODESIGN_KEY=FILE] -P dist.cmake
#
# Beside the packages: the installers of the Windows zips' files
# (packaging/msi.cmake); in a git checkout, the source tarball with the
# rpm build recipe RPM_RECIPE (packaging/source_tarball.sh); with
# RELEASE_URL, the winget and Scoop manifests of the files as published
# there (packaging/manifests.cmake), and the Arch package's recipe for the
# tarball published there (packaging/arch.cmake); with SIGNING_KEY,
# SHA256SUMS.asc and the source tarball's own signature, TARBALL.asc,
# which a distribution's packager checks; with CODESIGN_CERT and
# CODESIGN_KEY, the Windows programs and installers signed
# (packaging/authenticode.cmake). Nothing
# of OUT is touched until every file is made.
#
# The same commit makes the same bytes: every date is the sources' date
# (cmake/SourceDate.cmake), and nothing is taken from the time, the
# locale, the user, the umask, the paths of the folders or the order in
# which the file system lists files.
include(${SOURCE}/cmake/SourceDate.cmake)
include(${SOURCE}/packaging/signing.cmake)
include(${SOURCE}/packaging/manifests.cmake)
include(${SOURCE}/packaging/authenticode.cmake)
include(${SOURCE}/packaging/arch.cmake)
if(SIGNING_KEY)
  qhint_signing_gpg(gpg ${SIGNING_KEY})
endif()
if(CODESIGN_CERT OR CODESIGN_KEY)
  qhint_authenticode_check("${CODESIGN_CERT}" "${CODESIGN_KEY}")
endif()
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
file(MAKE_DIRECTORY ${packages})

# side_by_side(NAME ITEMS COMMAND...): COMMAND once for each item of the
# list ITEMS, with the item in place of {}, as many at a time as the
# machine has cores (xargs); the items listed in the file NAME of the
# packages' folder.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
function(side_by_side name items)
  list(JOIN items "\n" listing)
  file(WRITE ${packages}/${name} "${listing}\n")
  run(xargs -a ${packages}/${name} -P ${cores} -I {} ${ARGN})
endfunction()

# The presets, each making its packages in a folder of its own below the
# packages' one.
side_by_side(presets "${PRESETS}"
  ${CMAKE_COMMAND} -DSOURCE=${SOURCE} -DBUILD=${BUILD} -DPACKAGES=${packages}
  -DPRESET={} -DMAINTAINER=${MAINTAINER} -DHOMEPAGE=${HOMEPAGE}
  -P ${SOURCE}/packaging/dist_preset.cmake)
set(made)
foreach(preset IN LISTS PRESETS)
  set(tree ${BUILD}/dist-${preset})
  # Each generator of the build makes one file.
  file(GLOB files LIST_DIRECTORIES false RELATIVE ${packages}/${preset} ${packages}/${preset}/*)
  include(${tree}/CPackConfig.cmake)
  list(LENGTH CPACK_GENERATOR wanted)
  list(LENGTH files count)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR "dist: ${preset}: ${wanted} packages wanted "
      "(${CPACK_GENERATOR}), made: ${files} (its log: ${tree}.log)")
  endif()
  foreach(name IN LISTS files)
    file(RENAME ${packages}/${preset}/${name} ${packages}/${name})
  endforeach()
  list(APPEND made ${files})
endforeach()
list(SORT made)

# qhint.exe signed where the Windows zips hold it, before they are
# written anew and before the MSIs take it from them: an MSI then installs
# the signed program.
if(CODESIGN_CERT)
  foreach(name IN LISTS made)
    if(name MATCHES "^(.+-win(64|32))\\.zip$")
      set(top ${CMAKE_MATCH_1})
      set(unpacked ${packages}/${top}.signing)
      file(REMOVE_RECURSE ${unpacked})
      file(MAKE_DIRECTORY ${unpacked})
      run(sh -c "cd \"$1\" && \"$0\" -E tar xf \"$2\"" ${CMAKE_COMMAND} ${unpacked}
        ${packages}/${name})
      qhint_authenticode_sign(${unpacked}/${top}/qhint.exe ${CODESIGN_CERT} ${CODESIGN_KEY}
        ${HOMEPAGE} ${epoch})
      # In any order: the rewrite below puts the entries in order.
      file(REMOVE ${packages}/${name})
      run(sh -c "cd \"$1\" && \"$0\" -E tar cf \"$2\" --format=zip \"$3\""
        ${CMAKE_COMMAND} ${unpacked} ${packages}/${name} ${top})
      file(REMOVE_RECURSE ${unpacked})
    endif()
  endforeach()
endif()

# cpack puts the files in an archive in the order the file system lists
# them, and gives them the owner of the one who packages: each package is
# written anew in the order of the names, owned by root.
side_by_side(made "${made}" sh ${SOURCE}/packaging/canonical.sh ${packages}/{})

# Each Windows zip's files again as an installer.
set(version ${CPACK_PACKAGE_VERSION})
set(installers)
foreach(name IN LISTS made)
  if(name MATCHES "^(.+-win(64|32))\\.zip$")
    set(installer ${CMAKE_MATCH_1}.msi)
    run(${CMAKE_COMMAND} -DZIP=${packages}/${name} -DMSI=${packages}/${installer}
      -DVERSION=${version} -DBITS=${CMAKE_MATCH_2}
      -P ${SOURCE}/packaging/msi.cmake)
    # Once msibuild is done with it: a change after signing breaks the
    # signature.
    if(CODESIGN_CERT)
      qhint_authenticode_sign(${packages}/${installer} ${CODESIGN_CERT} ${CODESIGN_KEY}
        ${HOMEPAGE} ${epoch})
    endif()
    list(APPEND installers ${installer})
  endif()
endforeach()
list(APPEND made ${installers})
# The commit's sources; sources outside git, such as those of the source
# tarball itself, make none.
if(EXISTS ${SOURCE}/.git)
  set(name qhint-${version}.tar.gz)
  run(sh ${SOURCE}/packaging/source_tarball.sh ${SOURCE} qhint-${version}
    ${RPM_RECIPE} ${packages}/${name})
  list(APPEND made ${name})
endif()
list(SORT made)

# Everything is made in a folder beside the packages first: a step that
# fails leaves dist/ as it was.
set(stage ${BUILD}/dist-out)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
foreach(name IN LISTS made)
  file(COPY_FILE ${packages}/${name} ${stage}/${name})
endforeach()
if(RELEASE_URL)
  qhint_manifests(${stage} ${RELEASE_URL} ${version} manifests)
  list(APPEND made ${manifests})
endif()

# gpg_sign(NAME): NAME.asc beside NAME in the stage, a detached signature
# by SIGNING_KEY.
function(gpg_sign name)
  execute_process(COMMAND ${gpg} --batch --yes --armor --local-user ${SIGNING_KEY}
      --output ${stage}/${name}.asc --detach-sign ${stage}/${name}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: gpg could not sign ${name} with ${SIGNING_KEY} (${status})")
  endif()
endfunction()
# The source tarball's own signature, which uscan and makepkg check: a
# signature of SHA256SUMS alone is, to them, no signature.
set(tarball qhint-${version}.tar.gz)
if(SIGNING_KEY AND EXISTS ${stage}/${tarball})
  gpg_sign(${tarball})
  list(APPEND made ${tarball}.asc)
endif()
if(RELEASE_URL AND EXISTS ${stage}/${tarball})
  qhint_pkgbuild(${stage} ${RELEASE_URL} ${version} pkgbuild)
  list(APPEND made ${pkgbuild})
endif()
set(sums "")
foreach(name IN LISTS made)
  file(SHA256 ${stage}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")
list(APPEND made SHA256SUMS)
if(SIGNING_KEY)
  gpg_sign(SHA256SUMS)
  list(APPEND made SHA256SUMS.asc)
endif()
# The modes are the release's, whatever the builder's umask: 0644 for the
# files, 0755 for the folders (dist/, winget/, scoop/), which the copy keeps.
file(CHMOD_RECURSE ${stage} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

file(REMOVE_RECURSE ${OUT})
file(COPY ${stage}/ DESTINATION ${OUT})
# Each file with its size, and each tarball's program with its own, read
# from what was written: the sizes are figures to read here, not to keep
# by hand anywhere else.
message(STATUS "dist: ${OUT}, each file with its size in bytes")
foreach(name IN LISTS made)
  file(SIZE ${OUT}/${name} size)
  string(LENGTH "${size}" digits)
  math(EXPR pad "10 - ${digits}")
  string(REPEAT " " ${pad} blanks)
  message(STATUS "  ${blanks}${size}  ${name}")
endforeach()
set(programs ${BUILD}/dist-programs)
foreach(name IN LISTS made)
  if(name MATCHES "-linux-.*\\.tar\\.gz$")
    set(pattern "*/bin/qhint")
  elseif(name MATCHES "-win(64|32)\\.zip$")
    set(pattern "*/qhint.exe")
  elseif(name MATCHES "-dos\\.zip$")
    set(pattern "BIN/QHINT.COM")
  else()
    continue()
  endif()
  file(REMOVE_RECURSE ${programs})
  file(ARCHIVE_EXTRACT INPUT ${OUT}/${name} DESTINATION ${programs} PATTERNS "${pattern}")
  file(GLOB program ${programs}/${pattern})
  file(SIZE ${program} size)
  string(REPLACE "*/" "" inside "${pattern}")
  message(STATUS "dist: ${inside} of ${name}: ${size} bytes")
endforeach()
file(REMOVE_RECURSE ${programs})
if(NOT SIGNING_KEY)
  message(STATUS "dist: the release is unsigned: no SHA256SUMS.asc "
    "(configure the dist preset with -DQHINT_SIGNING_KEY=FINGERPRINT to sign it)")
endif()
if(installers AND NOT CODESIGN_CERT)
  message(STATUS "dist: the Windows programs and installers are unsigned: no Authenticode "
    "signature (configure the dist preset with -DQHINT_CODESIGN_CERT=FILE "
    "-DQHINT_CODESIGN_KEY=FILE to sign them)")
endif()
