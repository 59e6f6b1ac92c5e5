# The man page, the shell completions and the license; where they are
# installed; and the packages made of them. Each kind of package has a
# layout of its own, as its distribution wants it, and each layout is an
# install component: `cmake --install` makes the plain tree (components
# program and files), and cpack-project.cmake gives each generator its
# own (tarball, deb, rpm). Included by cmake/platform-posix.cmake.
set(posix_src ${PROJECT_SOURCE_DIR}/packaging)
set(posix_out ${PROJECT_BINARY_DIR}/packaging)
# The man page, its table of topics from the one all documents show.
include(${posix_src}/topics.cmake)
qhint_topics(man QHINT_TOPICS_MAN)
configure_file(${posix_src}/qhint.1.in ${posix_out}/qhint.1 @ONLY)

# The completions are written from the program's own topic table, printed
# by qhint_list_topics, under the emulator when it is built for another
# machine.
set(posix_completions ${posix_out}/qhint.bash ${posix_out}/_qhint ${posix_out}/qhint.fish)
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " posix_runner)
add_custom_command(OUTPUT ${posix_completions}
  COMMAND ${CMAKE_COMMAND}
    -DLIST_TOPICS=$<TARGET_FILE:qhint_list_topics> "-DRUNNER=${posix_runner}"
    -DSOURCE=${posix_src} -DOUT=${posix_out} -P ${posix_src}/completions.cmake
  DEPENDS qhint_list_topics ${posix_src}/completions.cmake
    ${posix_src}/qhint.bash.in ${posix_src}/_qhint.in ${posix_src}/qhint.fish.in
  COMMENT "Writing the shell completions from the topic table"
  VERBATIM)

# What Debian wants beside the license: the changelog, and the license as
# a machine-readable copyright file, in which it is the body of a License
# paragraph: each line indented by a blank, an empty line as a full stop.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE posix_license_lines)
set(QHINT_LICENSE_TEXT "")
set(posix_in_body FALSE)
foreach(posix_line IN LISTS posix_license_lines)
  # The body starts after the title and the copyright line, which the
  # copyright file says in fields of its own.
  if(posix_line MATCHES "^Permission is hereby granted")
    set(posix_in_body TRUE)
  endif()
  if(NOT posix_in_body)
    continue()
  endif()
  if(posix_line STREQUAL "")
    set(posix_line ".")
  endif()
  string(APPEND QHINT_LICENSE_TEXT " ${posix_line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" QHINT_LICENSE_TEXT "${QHINT_LICENSE_TEXT}")
configure_file(${posix_src}/copyright.in ${posix_out}/copyright @ONLY)
configure_file(${posix_src}/changelog.in ${posix_out}/changelog @ONLY)
configure_file(${posix_src}/rpm-changelog.in ${posix_out}/rpm-changelog @ONLY)

# Debian and rpm want man pages and changelogs gzipped, without a name or
# a time in the header, so the same text gives the same bytes.
set(posix_gzipped)
foreach(posix_file IN ITEMS qhint.1 changelog)
  set(posix_in ${posix_out}/${posix_file})
  add_custom_command(OUTPUT ${posix_in}.gz
    COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" sh ${posix_in} ${posix_in}.gz
    DEPENDS ${posix_in}
    VERBATIM)
  list(APPEND posix_gzipped ${posix_in}.gz)
endforeach()

# The program as the packages hold it: without its symbols, and without
# the compiler's notes, which lintian counts as unneeded. For the .deb,
# the libc6 version it needs, read from the symbol versions it imports
# (packaging/libc-depends.cmake): dpkg-shlibdeps cannot read a C library
# of another machine.
set(posix_strip ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note)
set(posix_stripped ${posix_out}/qhint)
add_custom_command(OUTPUT ${posix_stripped} ${posix_out}/deb-depends.txt
  COMMAND ${posix_strip} -o ${posix_stripped} $<TARGET_FILE:qhint>
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${posix_stripped} -DREADELF=${CMAKE_READELF}
          -DOUT=${posix_out}/deb-depends.txt -P ${posix_src}/libc-depends.cmake
  DEPENDS qhint ${posix_src}/libc-depends.cmake
  COMMENT "Stripping qhint for the packages"
  VERBATIM)
# lintian's overrides, each with its reason.
configure_file(${posix_src}/lintian-overrides ${posix_out}/lintian-overrides COPYONLY)
set(posix_packaged_files ${posix_completions} ${posix_gzipped} ${posix_stripped}
  ${posix_out}/lintian-overrides)
set(posix_tarball_program ${posix_stripped})
if(QHINT_STATIC)
  set(posix_tarball_program ${posix_out}/static/qhint)
  file(MAKE_DIRECTORY ${posix_out}/static)
  add_custom_command(OUTPUT ${posix_tarball_program}
    COMMAND ${posix_strip} -o ${posix_tarball_program} $<TARGET_FILE:qhint_static>
    DEPENDS qhint_static
    COMMENT "Stripping the static qhint for the tarball"
    VERBATIM)
  list(APPEND posix_packaged_files ${posix_tarball_program})
endif()
add_custom_target(packaged_files ALL DEPENDS ${posix_packaged_files})

# The completions' folders, for each shell the one where its own
# packages put them; each as an option of the install of the tree, for a
# system whose shell looks elsewhere.
set(posix_bash_completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
set(posix_fish_completions ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# qhint_posix_layout(COMPONENT [EXCLUDE_FROM_ALL] PROGRAM FILE MAN FILE
#              [BASH_DIR DIR] ZSH_DIR DIR [FISH_DIR DIR] DOC_DIR DIR
#              DOCS FILE...)
# installs the program, the man page, the three completions and the
# documents as one component.
function(qhint_posix_layout component)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EXCLUDE_FROM_ALL"
    "PROGRAM;MAN;BASH_DIR;ZSH_DIR;FISH_DIR;DOC_DIR" "DOCS")
  if(NOT arg_BASH_DIR)
    set(arg_BASH_DIR ${posix_bash_completions})
  endif()
  if(NOT arg_FISH_DIR)
    set(arg_FISH_DIR ${posix_fish_completions})
  endif()
  set(as COMPONENT ${component})
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND as EXCLUDE_FROM_ALL)
  endif()
  install(PROGRAMS ${arg_PROGRAM} DESTINATION ${CMAKE_INSTALL_BINDIR}
    RENAME qhint ${as})
  install(FILES ${arg_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${as})
  install(FILES ${posix_out}/qhint.bash DESTINATION ${arg_BASH_DIR}
    RENAME qhint ${as})
  install(FILES ${posix_out}/_qhint DESTINATION ${arg_ZSH_DIR} ${as})
  install(FILES ${posix_out}/qhint.fish DESTINATION ${arg_FISH_DIR} ${as})
  install(FILES ${arg_DOCS} DESTINATION ${arg_DOC_DIR} ${as})
endfunction()

set(posix_license ${PROJECT_SOURCE_DIR}/LICENSE)
# zsh searches share/zsh/site-functions below /usr/local, where
# `cmake --install` puts it by default, and below /usr on Fedora and
# openSUSE; Debian's zsh searches share/zsh/vendor-completions instead.
set(posix_site_functions ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)

# The tree that `cmake --install` makes, with the completions where the
# options say (Debian's zsh, below /usr, reads share/zsh/vendor-completions).
set(QHINT_BASH_COMPLETION_DIR ${posix_bash_completions} CACHE STRING
  "Where cmake --install puts the bash completion, below the prefix")
set(QHINT_ZSH_COMPLETION_DIR ${posix_site_functions} CACHE STRING
  "Where cmake --install puts the zsh completion, below the prefix")
set(QHINT_FISH_COMPLETION_DIR ${posix_fish_completions} CACHE STRING
  "Where cmake --install puts the fish completion, below the prefix")
qhint_posix_layout(files PROGRAM $<TARGET_FILE:qhint> MAN ${posix_out}/qhint.1
  BASH_DIR ${QHINT_BASH_COMPLETION_DIR} ZSH_DIR ${QHINT_ZSH_COMPLETION_DIR}
  FISH_DIR ${QHINT_FISH_COMPLETION_DIR}
  DOC_DIR ${CMAKE_INSTALL_DOCDIR} DOCS ${posix_license})
# The release tarball: the same tree, with the program stripped, the static
# one where there is one.
qhint_posix_layout(tarball EXCLUDE_FROM_ALL PROGRAM ${posix_tarball_program}
  MAN ${posix_out}/qhint.1 ZSH_DIR ${posix_site_functions}
  DOC_DIR ${CMAKE_INSTALL_DOCDIR} DOCS ${posix_license})
# Debian's layout: the license as the machine-readable copyright file
# beside the gzipped changelog, and lintian's overrides.
qhint_posix_layout(deb EXCLUDE_FROM_ALL PROGRAM ${posix_stripped} MAN ${posix_out}/qhint.1.gz
  ZSH_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
  DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/qhint
  DOCS ${posix_out}/copyright ${posix_out}/changelog.gz)
install(FILES ${posix_out}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME qhint COMPONENT deb EXCLUDE_FROM_ALL)
# Fedora's and openSUSE's: the license where %license puts it.
qhint_posix_layout(rpm EXCLUDE_FROM_ALL PROGRAM ${posix_stripped} MAN ${posix_out}/qhint.1.gz
  ZSH_DIR ${posix_site_functions} DOC_DIR ${CMAKE_INSTALL_DATADIR}/licenses/qhint
  DOCS ${posix_license})

# The names each kind of package gives the machine, from what uname -m
# prints on it (cmake/machines.txt).
block(PROPAGATE CPACK_DEBIAN_PACKAGE_ARCHITECTURE CPACK_RPM_PACKAGE_ARCHITECTURE)
include(${PROJECT_SOURCE_DIR}/cmake/machines.cmake)
qhint_machines()
list(FIND qhint_machines_uname "${CMAKE_SYSTEM_PROCESSOR}" machine)
if(machine GREATER_EQUAL 0)
  list(GET qhint_machines_debian ${machine} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  list(GET qhint_machines_rpm ${machine} CPACK_RPM_PACKAGE_ARCHITECTURE)
elseif(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "No package names for the machine '${CMAKE_SYSTEM_PROCESSOR}'")
endif()
endblock()
# Otherwise cpack asks dpkg and rpm for the names of this machine.

set(CPACK_GENERATOR DEB RPM TGZ)
string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} posix_system)
set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-${posix_system})
# The release's tarball of this name holds the static program, for any
# Linux of the machine: one made without it holds the dynamically linked
# program, which needs this distribution's C library, and says so in its
# name. (The .deb and .rpm take names of their own.)
if(NOT QHINT_STATIC)
  string(APPEND CPACK_PACKAGE_FILE_NAME -dynamic)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_QHINT_COMPONENT_DEB deb)
set(CPACK_QHINT_COMPONENT_RPM rpm)
set(CPACK_QHINT_COMPONENT_TGZ tarball)
set(CPACK_QHINT_DEB_DEPENDS_FILE ${posix_out}/deb-depends.txt)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# bash loads a completion only through bash-completion, which a minimal
# Debian lacks; zsh and fish load theirs unaided.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_SUMMARY "Help screens for the Quandrel commands")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_URL "${QHINT_HOMEPAGE}")
set(CPACK_RPM_CHANGELOG_FILE ${posix_out}/rpm-changelog)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/qhint/LICENSE")
# The folders that the system or other packages own: this one owns only
# its own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/share/licenses
  /usr/share/bash-completion /usr/share/bash-completion/completions
  /usr/share/zsh /usr/share/zsh/site-functions
  /usr/share/fish /usr/share/fish/vendor_completions.d)
# The program is stripped and the man page gzipped already; rpm's own
# steps would do it with this machine's tools, which cannot read another
# machine's programs. Instead every file and folder is dated
# SOURCE_DATE_EPOCH: rpm's clamp moves only a later time back to it, and a
# file of the sources touched earlier would go in with its own time. The
# build host and time come from SOURCE_DATE_EPOCH too, so that the same
# sources make the same package.
# (CPackConfig.cmake keeps no double quote: single quotes, then.)
set(CPACK_RPM_SPEC_INSTALL_POST
  "find '%{buildroot}' -exec touch -h -d @$SOURCE_DATE_EPOCH {} +")
set(CPACK_RPM_SPEC_MORE_DEFINE [=[
%define packager @QHINT_MAINTAINER@
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1]=])
string(CONFIGURE "${CPACK_RPM_SPEC_MORE_DEFINE}" CPACK_RPM_SPEC_MORE_DEFINE @ONLY)

# The rpm build recipe that the source tarball holds at its top (packaging/
# dist.cmake), so that rpmbuild -ta builds the package from it.
file(READ ${posix_out}/rpm-changelog QHINT_RPM_CHANGELOG)
string(STRIP "${QHINT_RPM_CHANGELOG}" QHINT_RPM_CHANGELOG)
configure_file(${posix_src}/rpm-recipe.in ${posix_out}/qhint.spec @ONLY)
