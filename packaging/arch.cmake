# qhint_pkgbuild(DIR URL VERSION VAR): writes DIR/arch/PKGBUILD, the
# recipe of Qhint's Arch package, whose source is the tarball in DIR as
# published at URL, with its sha256sum; and, when DIR holds the
# tarball's signature (the dist's SIGNING_KEY signed it), the signature
# too, and the key as the one makepkg accepts. Sets VAR to the recipe's
# path below DIR. Included by packaging/dist.cmake, which sets MAINTAINER,
# HOMEPAGE, SIGNING_KEY and gpg, and has read the packages' CPack settings.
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
