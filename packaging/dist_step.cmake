# One step of the dist's graph (packaging/dist.cmake names its inputs
# and outputs), each run by the dist build when one of them changed:
#
#   cmake -DSTEP=NAME -DSOURCE=DIR -DBUILD=DIR [-DVAR=VALUE...] -P dist_step.cmake
#
#   epoch      BUILD/dist-stamps/epoch.txt: the sources' date
#   source     BUILD/dist-stamps/source.txt: the commit's tree and date
#   msi        -DZIP=NAME -DMSI=NAME -DVERSION=X.Y.Z -DBITS=64|32: the installer of a
#              Windows zip's files (packaging/msi.cmake), signed with
#              CODESIGN_CERT
#   tarball    -DTARBALL=NAME -DRPM_RECIPE=FILE: the commit's sources
#              (packaging/source_tarball.sh)
#   manifests  -DMSIS=NAME|...: winget's and Scoop's manifests
#              (packaging/manifests.cmake)
#   sign       -DFILE=NAME: NAME.asc, a detached signature by SIGNING_KEY
#   pkgbuild   -DTARBALL=NAME: arch/PKGBUILD (packaging/arch.cmake)
#   sums       -DLISTED=FILE|... -DFILES=NAME|... -DTHEN=NAME|...: SHA256SUMS
#              of the presets' packages (named in the files LISTED), the FILES,
#              sorted with them, and then the files THEN
#   build      the graph, BUILD's target dist-files, with as many jobs as
#              the machine has cores
#   publish    -DOUT=DIR and the lists of sums: every release file,
#              through the staging folder BUILD/dist-out, into OUT
#
# The release files are made in BUILD/dist-packages, laid out as dist/
# is. Each step writes into a folder of its own, BUILD/dist-work/STEP-...,
# and moves the files into BUILD/dist-packages when they are whole; it
# reads its settings from BUILD/dist-settings, and the date from
# BUILD/dist-stamps/epoch.txt.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/SourceDate.cmake)
set(made ${BUILD}/dist-packages)
set(stamps ${BUILD}/dist-stamps)
set(settings ${BUILD}/dist-settings)
# A list comes with | between its items (packaging/dist.cmake).
foreach(var LISTED FILES THEN MSIS)
  string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()
set(ENV{LC_ALL} C)
set(ENV{TZ} UTC)
# The date, for the steps that make files (the epoch step asks for it
# anew, and the build step passes on the caller's own SOURCE_DATE_EPOCH
# alone).
if(EXISTS ${stamps}/epoch.txt AND NOT STEP MATCHES "^(epoch|build)$")
  file(STRINGS ${stamps}/epoch.txt epoch)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "dist: failed (${status}): ${command}")
  endif()
endfunction()

# write_if_changed(FILE CONTENT): FILE holds CONTENT, and is written only
# when it held something else: what depends on it is not remade.
function(write_if_changed file content)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# work(NAME [FILE...]): the step's own empty folder, BUILD/dist-work/NAME,
# as work, with a link to each FILE of the release files made.
macro(work name)
  set(work ${BUILD}/dist-work/${name})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work})
  foreach(input IN ITEMS ${ARGN})
    file(CREATE_LINK ${made}/${input} ${work}/${input} SYMBOLIC)
  endforeach()
endmacro()
# keep(NAME...): each file NAME of the work folder moved in among the
# release files.
function(keep)
  foreach(name IN LISTS ARGN)
    get_filename_component(folder ${made}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(RENAME ${work}/${name} ${made}/${name})
    message(STATUS "dist: made ${name}")
  endforeach()
endfunction()

# listing(VAR): the names of the release files, in the order SHA256SUMS
# lists them: the packages, the FILES, sorted; then THEN.
function(listing var)
  set(names ${FILES})
  foreach(list IN LISTS LISTED)
    file(STRINGS ${list} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  list(SORT names)
  list(APPEND names ${THEN})
  set(${var} ${names} PARENT_SCOPE)
endfunction()

if(STEP STREQUAL "epoch")
  qhint_source_date_epoch(epoch ${SOURCE})
  write_if_changed(${stamps}/epoch.txt "${epoch}\n")

elseif(STEP STREQUAL "source")
  # What git archive writes: the files of the commit's tree, each dated
  # with the commit, whose date export-subst writes in too.
  execute_process(COMMAND git -C ${SOURCE} log -1 "--format=%T %ct"
    OUTPUT_VARIABLE commit RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: git cannot tell the commit of ${SOURCE} (${status})")
  endif()
  write_if_changed(${stamps}/source.txt "${commit}")

elseif(STEP STREQUAL "msi")
  include(${settings}/codesign.cmake)
  include(${SOURCE}/packaging/authenticode.cmake)
  work(msi-${BITS} ${ZIP})
  run(${CMAKE_COMMAND} -DZIP=${work}/${ZIP} -DMSI=${work}/${MSI}
    -DVERSION=${VERSION} -DBITS=${BITS} -P ${SOURCE}/packaging/msi.cmake)
  # Once msibuild is done with it: a change after signing breaks the
  # signature.
  if(CODESIGN_CERT)
    qhint_authenticode_check("${CODESIGN_CERT}" "${CODESIGN_KEY}")
    qhint_authenticode_sign(${work}/${MSI} ${CODESIGN_CERT} ${CODESIGN_KEY}
      ${HOMEPAGE} $ENV{SOURCE_DATE_EPOCH})
  endif()
  keep(${MSI})

elseif(STEP STREQUAL "tarball")
  work(tarball)
  get_filename_component(top ${TARBALL} NAME_WLE)
  get_filename_component(top ${top} NAME_WLE)
  run(sh ${SOURCE}/packaging/source_tarball.sh ${SOURCE} ${top} ${RPM_RECIPE}
    ${work}/${TARBALL})
  keep(${TARBALL})

elseif(STEP STREQUAL "manifests")
  include(${settings}/release.cmake)
  include(${SOURCE}/packaging/manifests.cmake)
  set(inputs ${MSIS})
  foreach(msi IN LISTS MSIS)
    string(REGEX REPLACE "\\.msi$" ".zip" zip ${msi})
    list(APPEND inputs ${zip})
  endforeach()
  work(manifests ${inputs})
  qhint_manifests(${work} ${RELEASE_URL} ${VERSION} manifests)
  keep(${manifests})

elseif(STEP STREQUAL "sign")
  include(${settings}/gpg.cmake)
  include(${SOURCE}/packaging/signing.cmake)
  qhint_signing_gpg(gpg ${SIGNING_KEY})
  work(sign-${FILE} ${FILE})
  execute_process(COMMAND ${gpg} --batch --yes --armor --local-user ${SIGNING_KEY}
      --output ${work}/${FILE}.asc --detach-sign ${work}/${FILE}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: gpg could not sign ${FILE} with ${SIGNING_KEY} (${status})")
  endif()
  keep(${FILE}.asc)

elseif(STEP STREQUAL "pkgbuild")
  include(${settings}/release.cmake)
  include(${settings}/gpg.cmake)
  include(${SOURCE}/packaging/arch.cmake)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SUMMARY})
  set(inputs ${TARBALL})
  if(SIGNING_KEY)
    list(APPEND inputs ${TARBALL}.asc)
  endif()
  work(pkgbuild ${inputs})
  qhint_pkgbuild(${work} ${RELEASE_URL} ${VERSION} pkgbuild)
  keep(${pkgbuild})

elseif(STEP STREQUAL "sums")
  listing(names)
  set(sums "")
  foreach(name IN LISTS names)
    file(SHA256 ${made}/${name} hash)
    string(APPEND sums "${hash}  ${name}\n")
  endforeach()
  work(sums)
  file(WRITE ${work}/SHA256SUMS "${sums}")
  keep(SHA256SUMS)

elseif(STEP STREQUAL "build")
  # How many jobs the dist runs side by side, as tests/jobs.sh counts
  # them for every build: the presets' builds take theirs from this
  # make's job server. The make that runs this step is not asked for its
  # own, and a count of the environment's would have each preset's build
  # run the whole count beside the others, outside the job server.
  execute_process(COMMAND bash ${SOURCE}/tests/jobs.sh OUTPUT_VARIABLE cores
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT cores MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "dist: tests/jobs.sh gave no count of jobs")
  endif()
  unset(ENV{MAKEFLAGS})
  unset(ENV{MFLAGS})
  unset(ENV{MAKELEVEL})
  unset(ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target dist-files
      --parallel ${cores}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: a step failed (${status}): dist/ is as it was")
  endif()

elseif(STEP STREQUAL "publish")
  include(${settings}/gpg.cmake)
  include(${settings}/codesign.cmake)
  listing(made_files)
  list(APPEND made_files SHA256SUMS)
  if(SIGNING_KEY)
    list(APPEND made_files SHA256SUMS.asc)
  endif()
  # Everything is gathered in a folder beside the packages first, emptied
  # of an earlier run's files: a step that fails leaves dist/ as it was.
  set(stage ${BUILD}/dist-out)
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage})
  foreach(name IN LISTS made_files)
    get_filename_component(folder ${stage}/${name} DIRECTORY)
    file(COPY ${made}/${name} DESTINATION ${folder})
  endforeach()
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
  set(installers)
  foreach(name IN LISTS made_files)
    file(SIZE ${OUT}/${name} size)
    string(LENGTH "${size}" digits)
    math(EXPR pad "10 - ${digits}")
    string(REPEAT " " ${pad} blanks)
    message(STATUS "  ${blanks}${size}  ${name}")
    if(name MATCHES "\\.msi$")
      list(APPEND installers ${name})
    endif()
  endforeach()
  set(programs ${BUILD}/dist-programs)
  foreach(name IN LISTS made_files)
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

else()
  message(FATAL_ERROR "dist_step.cmake: no step '${STEP}'")
endif()
