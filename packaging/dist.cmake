# The release as a build graph: included by the top CMakeLists.txt with
# QHINT_DIST (the dist preset). Each release file is the output of a
# step of the dist build, made again only when one of its inputs changed,
# in BUILD/dist-packages, laid out as dist/ is; the target dist builds
# them all and then copies them, through the staging folder
# BUILD/dist-out, into dist/ at the top of the sources (or
# QHINT_DIST_OUT).
#
#   epoch, source   the sources' date (cmake/SourceDate.cmake) and the
#                   commit's tree with its date, in BUILD/dist-stamps,
#                   asked of git on every build and rewritten only when
#                   they change
#   PRESET          each preset of QHINT_DIST_PRESETS, configured without
#                   its tests in BUILD/dist-PRESET (again when the date,
#                   the settings or CMakePresets.json change), built there
#                   on every build, incrementally, and packaged by cpack
#                   only when what it installs, its CPack settings or the
#                   packaging scripts changed (packaging/dist_preset.cmake)
#   MSI             each Windows zip's files again as an installer
#                   (packaging/msi.cmake)
#   tarball         in a git checkout, the commit's sources with the rpm
#                   build recipe (packaging/source_tarball.sh)
#   manifests       with QHINT_RELEASE_URL, winget's and Scoop's
#                   (packaging/manifests.cmake), and the Arch package's
#                   recipe for the tarball published there
#                   (packaging/arch.cmake)
#   signatures      with QHINT_SIGNING_KEY, the tarball's own, TARBALL.asc,
#                   which a distribution's packager checks, and
#                   SHA256SUMS.asc; with QHINT_CODESIGN_CERT and
#                   QHINT_CODESIGN_KEY, the Windows programs and
#                   installers signed (packaging/authenticode.cmake)
#   SHA256SUMS      every file above, in the form sha256sum -c reads
#
# Every step but the presets' is packaging/dist_step.cmake, and prints
# "dist: made FILE" for each file it writes; a preset prints what it
# packaged, or that it is up to date. Each step depends on the scripts it
# runs, on this file, and on the settings it reads, which the configure
# writes into BUILD/dist-settings (each file rewritten only when it
# changes). A step writes its files elsewhere and moves them in when it
# is done, so that a step cut short leaves no file that looks made. The
# presets' builds take part in the dist build's jobs (GNU make's job
# server), whose number, the jobs that tests/jobs.sh counts,
# dist_step.cmake's build step sets; nothing else runs side by side.
#
# The same commit makes the same bytes: every date is the sources' date,
# and nothing is taken from the time, the locale, the user, the umask,
# the paths of the folders or the order in which the file system lists
# files.
#
# As a script, it makes the release of the presets PRESETS into OUT (the
# tests make one preset's share so), in a dist build of its own, BUILD:
#
#   cmake -DSOURCE=DIR -DBUILD=DIR -DOUT=DIR -DPRESETS=NAME;...
#         [-DMAINTAINER=...] [-DHOMEPAGE=...] [-DRELEASE_URL=BASE]
#         [-DSIGNING_KEY=FINGERPRINT] [-DCODESIGN_CERT=FILE -DCODESIGN_KEY=FILE]
#         -P dist.cmake
#
# The keys are checked first, before anything is configured.
if(CMAKE_SCRIPT_MODE_FILE)
  set(args)
  foreach(var MAINTAINER HOMEPAGE RELEASE_URL SIGNING_KEY CODESIGN_CERT CODESIGN_KEY)
    if(DEFINED ${var})
      list(APPEND args "-DQHINT_${var}=${${var}}")
    endif()
  endforeach()
  if(SIGNING_KEY)
    include(${CMAKE_CURRENT_LIST_DIR}/signing.cmake)
    qhint_signing_gpg(gpg ${SIGNING_KEY})
  endif()
  if(CODESIGN_CERT OR CODESIGN_KEY)
    include(${CMAKE_CURRENT_LIST_DIR}/authenticode.cmake)
    qhint_authenticode_check("${CODESIGN_CERT}" "${CODESIGN_KEY}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --preset dist -B ${BUILD}
      "-DQHINT_DIST_PRESETS=${PRESETS}" -DQHINT_DIST_OUT=${OUT} ${args}
    WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: cannot configure the dist in ${BUILD} (${status})")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target dist RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: failed (${status}): ${OUT} is as it was")
  endif()
  return()
endif()
include(${PROJECT_SOURCE_DIR}/cmake/machines.cmake)
qhint_targets()
set(dist_source ${PROJECT_SOURCE_DIR})
set(dist_made ${PROJECT_BINARY_DIR}/dist-packages)
set(dist_stamps ${PROJECT_BINARY_DIR}/dist-stamps)
set(dist_settings ${PROJECT_BINARY_DIR}/dist-settings)
set(dist_version ${PROJECT_VERSION})
set(dist_graph ${CMAKE_CURRENT_LIST_FILE})
set(dist_step_script ${dist_source}/packaging/dist_step.cmake)
file(MAKE_DIRECTORY ${dist_made} ${dist_stamps} ${dist_settings})

# dist_settings(NAME VAR...): BUILD/dist-settings/NAME.cmake sets each
# VAR as it is now; the file is written only when that changes.
function(dist_settings name)
  set(content "")
  foreach(var IN LISTS ARGN)
    string(APPEND content "set(${var} [==[${${var}}]==])\n")
  endforeach()
  set(file ${dist_settings}/${name}.cmake)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()
set(MAINTAINER ${QHINT_MAINTAINER})
set(HOMEPAGE ${QHINT_HOMEPAGE})
set(CODESIGN_CERT ${QHINT_CODESIGN_CERT})
set(CODESIGN_KEY ${QHINT_CODESIGN_KEY})
set(SIGNING_KEY ${QHINT_SIGNING_KEY})
set(RELEASE_URL ${QHINT_RELEASE_URL})
set(VERSION ${dist_version})
set(SUMMARY ${CPACK_PACKAGE_DESCRIPTION_SUMMARY})
if(NOT SIGNING_KEY)
  set(gpg "")
endif()
dist_settings(preset MAINTAINER HOMEPAGE)
dist_settings(codesign CODESIGN_CERT CODESIGN_KEY HOMEPAGE)
dist_settings(gpg SIGNING_KEY gpg)
dist_settings(release VERSION RELEASE_URL MAINTAINER HOMEPAGE SUMMARY)
# The files that the signing settings name are inputs too.
set(dist_codesign_inputs ${dist_settings}/codesign.cmake)
if(CODESIGN_CERT)
  list(APPEND dist_codesign_inputs ${CODESIGN_CERT} ${CODESIGN_KEY})
endif()

# dist_step(STEP OUTPUT... DEPENDS FILE... ARGS -DVAR=VALUE...): the
# step STEP of dist_step.cmake, run with the umask 022 (the modes of what
# it makes are the same for all), remade when a file of DEPENDS changed.
function(dist_step step)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;ARGS")
  add_custom_command(OUTPUT ${arg_UNPARSED_ARGUMENTS}
    COMMAND sh -c "umask 022 && exec \"$@\"" sh
      ${CMAKE_COMMAND} -DSTEP=${step} -DSOURCE=${dist_source} -DBUILD=${PROJECT_BINARY_DIR}
      ${arg_ARGS} -P ${dist_step_script}
    DEPENDS ${dist_step_script} ${dist_graph} ${arg_DEPENDS}
    WORKING_DIRECTORY ${dist_source} VERBATIM)
endfunction()

# Asked again on every build: the rules that depend on it run each time.
# (A step's file that it writes only when it changes remakes nothing.)
add_custom_command(OUTPUT ${dist_stamps}/always COMMAND ${CMAKE_COMMAND} -E true VERBATIM)
set_property(SOURCE ${dist_stamps}/always PROPERTY SYMBOLIC ON)
dist_step(epoch ${dist_stamps}/epoch.txt DEPENDS ${dist_stamps}/always)
set(dist_epoch ${dist_stamps}/epoch.txt)

# The presets. Where the dist is built by make, a preset's build joins the
# job server of the make that runs it: its command names $(MAKE).
set(dist_lists)
set(dist_jobserver)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(dist_jobserver "-DMAKE=$(MAKE)")
endif()
set(dist_msis)
set(dist_msi_paths)
foreach(preset IN LISTS QHINT_DIST_PRESETS)
  set(settings ${dist_settings}/preset.cmake)
  set(inputs)
  list(FIND qhint_targets_target ${preset} at)
  set(kind "")
  if(at GREATER_EQUAL 0)
    list(GET qhint_targets_kind ${at} kind)
    list(GET qhint_targets_machine ${at} machine)
  endif()
  if(kind STREQUAL "windows")
    list(APPEND settings ${dist_settings}/codesign.cmake)
    list(APPEND inputs ${dist_codesign_inputs})
  endif()
  # A list goes to a script with | between its items: a ; would split
  # the command's argument.
  string(REPLACE ";" "|" settings_arg "${settings}")
  set(args -DSOURCE=${dist_source} -DBUILD=${PROJECT_BINARY_DIR} -DPRESET=${preset}
    -DGENERATOR=${CMAKE_GENERATOR} -DSETTINGS=${settings_arg})
  set(script ${dist_source}/packaging/dist_preset.cmake)
  add_custom_command(OUTPUT ${dist_stamps}/${preset}.configured
    COMMAND sh -c "umask 022 && exec \"$@\"" sh
      ${CMAKE_COMMAND} -DSTEP=configure ${args} -P ${script}
    DEPENDS ${script} ${dist_graph} ${dist_epoch} ${settings}
      ${dist_source}/CMakePresets.json
    WORKING_DIRECTORY ${dist_source} VERBATIM)
  add_custom_command(OUTPUT ${dist_stamps}/${preset}.list
    COMMAND sh -c "umask 022 && exec \"$@\"" sh
      ${CMAKE_COMMAND} -DSTEP=package ${args} ${dist_jobserver} -P ${script}
    DEPENDS ${dist_stamps}/always ${dist_stamps}/${preset}.configured ${script} ${dist_graph}
      ${dist_epoch} ${settings} ${inputs}
    WORKING_DIRECTORY ${dist_source} VERBATIM)
  list(APPEND dist_lists ${dist_stamps}/${preset}.list)
  # Each Windows zip's files again as an installer.
  if(kind STREQUAL "windows" AND machine MATCHES "^win(64|32)$")
    set(msi qhint-${dist_version}-${machine}.msi)
    dist_step(msi ${dist_made}/${msi}
      DEPENDS ${dist_stamps}/${preset}.list ${dist_epoch} ${dist_codesign_inputs}
        ${dist_source}/packaging/msi.cmake ${dist_source}/packaging/qhint.wxs
        ${dist_source}/packaging/authenticode.cmake
      ARGS -DZIP=qhint-${dist_version}-${machine}.zip -DMSI=${msi} -DVERSION=${dist_version}
        -DBITS=${CMAKE_MATCH_1})
    list(APPEND dist_msis ${msi})
    list(APPEND dist_msi_paths ${dist_made}/${msi})
  endif()
endforeach()

# The release files in the order SHA256SUMS lists them: the packages, the
# installers and the tarball by name, then the manifests, the tarball's
# signature and the PKGBUILD.
set(dist_files ${dist_msis})
set(dist_then)
set(dist_inputs ${dist_lists} ${dist_msi_paths})

# The commit's sources; sources outside git, such as those of the source
# tarball itself, make none. Its inputs: the commit's tree and date (the
# files git archive writes, and the date it gives them), the recipe.
set(tarball qhint-${dist_version}.tar.gz)
if(EXISTS ${dist_source}/.git)
  dist_step(source ${dist_stamps}/source.txt DEPENDS ${dist_stamps}/always)
  dist_step(tarball ${dist_made}/${tarball}
    DEPENDS ${dist_stamps}/source.txt ${dist_source}/packaging/source_tarball.sh
      ${PROJECT_BINARY_DIR}/packaging/qhint.spec
    ARGS -DTARBALL=${tarball} -DRPM_RECIPE=${PROJECT_BINARY_DIR}/packaging/qhint.spec)
  list(APPEND dist_files ${tarball})
  list(APPEND dist_inputs ${dist_made}/${tarball})
endif()
string(REPLACE ";" "|" dist_msis_arg "${dist_msis}")
if(RELEASE_URL)
  set(manifests winget/Quandrel.Qhint.yaml winget/Quandrel.Qhint.installer.yaml
    winget/Quandrel.Qhint.locale.en-US.yaml scoop/qhint.json)
  set(outputs)
  set(templates)
  foreach(name IN LISTS manifests)
    list(APPEND outputs ${dist_made}/${name})
    list(APPEND templates ${dist_source}/packaging/${name}.in)
  endforeach()
  dist_step(manifests ${outputs}
    DEPENDS ${dist_lists} ${dist_msi_paths} ${templates}
      ${dist_settings}/release.cmake ${dist_source}/packaging/manifests.cmake
      ${dist_source}/cmake/machines.cmake ${dist_source}/cmake/machines.txt
    ARGS -DMSIS=${dist_msis_arg})
  list(APPEND dist_then ${manifests})
  list(APPEND dist_inputs ${outputs})
endif()
if(SIGNING_KEY AND EXISTS ${dist_source}/.git)
  dist_step(sign ${dist_made}/${tarball}.asc
    DEPENDS ${dist_made}/${tarball} ${dist_settings}/gpg.cmake
      ${dist_source}/packaging/signing.cmake
    ARGS -DFILE=${tarball})
  list(APPEND dist_then ${tarball}.asc)
  list(APPEND dist_inputs ${dist_made}/${tarball}.asc)
endif()
if(RELEASE_URL AND EXISTS ${dist_source}/.git)
  set(signature)
  if(SIGNING_KEY)
    set(signature ${dist_made}/${tarball}.asc)
  endif()
  dist_step(pkgbuild ${dist_made}/arch/PKGBUILD
    DEPENDS ${dist_made}/${tarball} ${signature} ${dist_settings}/release.cmake
      ${dist_settings}/gpg.cmake ${dist_source}/packaging/arch.cmake
      ${dist_source}/packaging/arch/PKGBUILD.in ${dist_source}/cmake/machines.cmake
      ${dist_source}/cmake/machines.txt ${dist_source}/tests/tools.txt
    ARGS -DTARBALL=${tarball})
  list(APPEND dist_then arch/PKGBUILD)
  list(APPEND dist_inputs ${dist_made}/arch/PKGBUILD)
endif()
string(REPLACE ";" "|" listed "${dist_lists}")
string(REPLACE ";" "|" files "${dist_files}")
string(REPLACE ";" "|" then "${dist_then}")
set(dist_listing -DLISTED=${listed} -DFILES=${files} -DTHEN=${then})
dist_step(sums ${dist_made}/SHA256SUMS DEPENDS ${dist_inputs} ARGS ${dist_listing})
set(dist_last ${dist_made}/SHA256SUMS)
if(SIGNING_KEY)
  dist_step(sign ${dist_made}/SHA256SUMS.asc
    DEPENDS ${dist_made}/SHA256SUMS ${dist_settings}/gpg.cmake
      ${dist_source}/packaging/signing.cmake
    ARGS -DFILE=SHA256SUMS)
  list(APPEND dist_last ${dist_made}/SHA256SUMS.asc)
endif()
add_custom_target(dist-files DEPENDS ${dist_last})

# The dist: the graph built with the jobs that tests/jobs.sh counts,
# then every file copied into dist/, with the release's modes whatever
# the builder's umask. Nothing of dist/ is touched until every file is
# made.
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DSTEP=build -DSOURCE=${dist_source} -DBUILD=${PROJECT_BINARY_DIR}
    -P ${dist_step_script}
  COMMAND ${CMAKE_COMMAND} -DSTEP=publish -DSOURCE=${dist_source} -DBUILD=${PROJECT_BINARY_DIR}
    -DOUT=${QHINT_DIST_OUT} ${dist_listing} -P ${dist_step_script}
  USES_TERMINAL VERBATIM)
