# qhint_manifests(DIR URL VERSION VAR): writes into DIR, which holds the
# Windows zips and installers, the manifests with which winget and Scoop
# install them from where they are published, URL/FILE: winget's in the
# multi-file form (winget/), the installers; Scoop's (scoop/qhint.json),
# the zips. Sets VAR to the manifests' paths below DIR. Included by
# packaging/dist.cmake, which sets HOMEPAGE; the summary is the one the
# packages give.
function(qhint_manifests dir url version var)
  set(templates ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  string(REGEX REPLACE "/+$" "" url "${url}")
  set(homepage ${HOMEPAGE})
  set(summary "Help screens for the Quandrel commands")
  # The day of the sources, as every date of the release.
  string(TIMESTAMP release_date "%Y-%m-%d" UTC)
  foreach(bits 64 32)
    foreach(kind zip msi)
      set(file qhint-${version}-win${bits}.${kind})
      if(NOT EXISTS ${dir}/${file})
        message(FATAL_ERROR "manifests: no ${file}")
      endif()
      set(url_win${bits}_${kind} ${url}/${file})
      file(SHA256 ${dir}/${file} hash)
      set(sha256_win${bits}_${kind} ${hash})
    endforeach()
    string(TOUPPER ${sha256_win${bits}_msi} sha256_win${bits}_msi)
    # The product code as the installer holds it.
    execute_process(COMMAND msiinfo export ${dir}/qhint-${version}-win${bits}.msi Property
      OUTPUT_VARIABLE properties RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT properties MATCHES "\nProductCode\t({[0-9A-F-]+})")
      message(FATAL_ERROR "manifests: no product code in qhint-${version}-win${bits}.msi")
    endif()
    set(product_win${bits}_msi ${CMAKE_MATCH_1})
  endforeach()
  set(written)
  foreach(template winget/Quandrel.Qhint.yaml winget/Quandrel.Qhint.installer.yaml
      winget/Quandrel.Qhint.locale.en-US.yaml scoop/qhint.json)
    configure_file(${templates}/${template}.in ${dir}/${template} @ONLY)
    list(APPEND written ${template})
  endforeach()
  set(${var} ${written} PARENT_SCOPE)
endfunction()
