# qhint_pkgbuild(DIR URL VERSION VAR): writes DIR/arch/PKGBUILD, the
# recipe of Qhint's Arch package, whose source is the tarball in DIR as
# published at URL, with its sha256sum; and, when DIR holds the
# tarball's signature (the dist's SIGNING_KEY signed it), the signature
# too, and the key as the one makepkg accepts. Sets VAR to the recipe's
# path below DIR. Included by packaging/dist.cmake, which sets MAINTAINER,
# HOMEPAGE, SIGNING_KEY and gpg, and has read the packages' CPack settings.
# Its architectures are the machines' table's (cmake/machines.txt), its
# checkdepends the tests' tools' (tests/tools.txt).
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/machines.cmake)

function(qhint_pkgbuild dir url version var)
  set(tarball qhint-${version}.tar.gz)
  if(NOT EXISTS ${dir}/${tarball})
    message(FATAL_ERROR "pkgbuild: no ${tarball}")
  endif()
  # The version in the address as pkgver, so that a new release's recipe
  # is this one with pkgver and the sums changed (updpkgsums).
  string(REGEX REPLACE "/+$" "" url "${url}")
  string(REPLACE "${version}" "\${pkgver}" url "${url}")
  set(source "${url}/qhint-\${pkgver}.tar.gz")
  file(SHA256 ${dir}/${tarball} hash)
  set(SOURCES "\"${source}\"")
  set(SUMS "'${hash}'")
  set(CHECKS " by its sha256sum")
  set(VALIDPGPKEYS "")
  if(EXISTS ${dir}/${tarball}.asc)
    # makepkg wants the whole fingerprint of the primary key.
    execute_process(COMMAND ${gpg} --batch --with-colons --list-keys -- ${SIGNING_KEY}
      OUTPUT_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT listing MATCHES "\nfpr:+([0-9A-F]+):")
      message(FATAL_ERROR "pkgbuild: no fingerprint of ${SIGNING_KEY}")
    endif()
    string(APPEND SOURCES "\n        \"${source}.asc\"")
    string(APPEND SUMS "\n            'SKIP'")
    set(CHECKS " by its sha256sum and\n# its signature")
    set(VALIDPGPKEYS "validpgpkeys=('${CMAKE_MATCH_1}')\n")
  endif()
  # Each Linux machine that a port of Arch names, by that name.
  qhint_machines()
  set(arches ${qhint_machines_pacman})
  list(REMOVE_ITEM arches -)
  list(TRANSFORM arches REPLACE "(.+)" "'\\1'")
  list(JOIN arches " " ARCHES)
  # The Arch packages of the tests' tools, but those that makepkg's build
  # has (base-devel, makedepends) and those Arch has no package of.
  set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/tools.txt)
  file(STRINGS ${table} rows REGEX "^[^#]")
  set(checkdepends)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^[^ \t]+[ \t]+[^ \t]+[ \t]+([^ \t]+)[ \t]*$")
      message(FATAL_ERROR "pkgbuild: ${table}: not a row of three columns: ${row}")
    endif()
    set(package ${CMAKE_MATCH_1})
    if(NOT package MATCHES "^(base-devel|makedepends|none)$")
      list(APPEND checkdepends "'${package}'")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES checkdepends)
  list(SORT checkdepends)
  list(JOIN checkdepends " " CHECKDEPENDS)
  set(VERSION ${version})
  # The packages' summary, as rpm gives it: from a capital.
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(SUMMARY "${first}${rest}")
  set(MAINTAINER ${MAINTAINER})
  set(HOMEPAGE ${HOMEPAGE})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/arch/PKGBUILD.in ${dir}/arch/PKGBUILD @ONLY)
  set(${var} arch/PKGBUILD PARENT_SCOPE)
endfunction()
