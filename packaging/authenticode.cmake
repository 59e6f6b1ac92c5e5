# Authenticode signatures of the Windows programs and installers, by
# osslsigncode with a certificate and its private key, both PEM files.
#
# qhint_authenticode_check(CERT KEY): stops, naming the problem, unless
# osslsigncode and openssl are installed, both files can be read as what
# they should be, and KEY is the private key of CERT's public one. It runs
# when the dist is configured, before anything is built, and again before
# the dist builds: osslsigncode itself finds a wrong key only when it
# signs, after every preset was built.
function(qhint_authenticode_check cert key)
  if(NOT cert OR NOT key)
    message(FATAL_ERROR "QHINT_CODESIGN_CERT and QHINT_CODESIGN_KEY go together: "
      "the certificate is '${cert}', its key '${key}'")
  endif()
  foreach(tool osslsigncode openssl)
    find_program(QHINT_${tool} ${tool})
    if(NOT QHINT_${tool})
      message(FATAL_ERROR "QHINT_CODESIGN_CERT is set, but ${tool} is not installed "
        "(Debian: bash tests/install-tools.sh dist)")
    endif()
  endforeach()
  foreach(file cert key)
    if(NOT EXISTS "${${file}}" OR IS_DIRECTORY "${${file}}")
      string(TOUPPER ${file} name)
      message(FATAL_ERROR "QHINT_CODESIGN_${name} is ${${file}}, which is no file")
    endif()
  endforeach()
  # The public half of each, as openssl writes it: the two must be the same.
  execute_process(COMMAND ${QHINT_openssl} x509 -in ${cert} -noout -pubkey
    OUTPUT_VARIABLE from_cert ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "QHINT_CODESIGN_CERT is ${cert}, which is no PEM certificate")
  endif()
  # An empty passphrase: a key that wants one is refused, not asked for.
  execute_process(COMMAND ${QHINT_openssl} pkey -in ${key} -passin pass: -pubout
    OUTPUT_VARIABLE from_key ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "QHINT_CODESIGN_KEY is ${key}, which is no PEM private key "
      "without a passphrase")
  endif()
  if(NOT from_cert STREQUAL from_key)
    message(FATAL_ERROR "QHINT_CODESIGN_KEY is ${key}, which is not the private key "
      "of the certificate QHINT_CODESIGN_CERT, ${cert}")
  endif()
endfunction()

# qhint_authenticode_sign(FILE CERT KEY URL EPOCH): signs FILE (a program
# or an MSI) in place, dated EPOCH: the same file, certificate and date
# sign into the same bytes. The signed file is written into FILE's own
# inode, which keeps its mode.
function(qhint_authenticode_sign file cert key url epoch)
  find_program(QHINT_osslsigncode osslsigncode)
  execute_process(
    COMMAND ${QHINT_osslsigncode} sign -certs ${cert} -key ${key} -h sha256
      -n Qhint -i ${url} -time ${epoch} -in ${file} -out ${file}.signed
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: osslsigncode could not sign ${file} (${status}): ${output}")
  endif()
  execute_process(COMMAND sh -c "cat \"$1.signed\" >\"$1\" && rm \"$1.signed\"" sh ${file}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: cannot write the signed ${file}")
  endif()
endfunction()
