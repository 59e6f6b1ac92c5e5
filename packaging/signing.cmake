# qhint_signing_gpg(VAR KEY): sets VAR to gpg, once it has seen that KEY
# (a fingerprint) is a secret key of the keyring, the one of GNUPGHOME when
# that is set. Otherwise it stops, and says which of the two is missing:
# before anything is built when the dist is configured, and again before
# dist/ is written.
function(qhint_signing_gpg var key)
  find_program(QHINT_GPG gpg DOC "The gpg that signs SHA256SUMS")
  if(NOT QHINT_GPG)
    message(FATAL_ERROR "QHINT_SIGNING_KEY is set, but gpg is not installed "
      "(Debian: apt-get install gpg)")
  endif()
  if(DEFINED ENV{GNUPGHOME})
    set(keyring "the keyring in GNUPGHOME, $ENV{GNUPGHOME}")
  else()
    set(keyring "the keyring in ~/.gnupg (GNUPGHOME is not set)")
  endif()
  execute_process(COMMAND ${QHINT_GPG} --batch --list-secret-keys -- ${key}
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "QHINT_SIGNING_KEY is ${key}, which is no secret key "
      "of ${keyring}")
  endif()
  set(${var} ${QHINT_GPG} PARENT_SCOPE)
endfunction()
