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
  # An installer and a zip for each Windows target of the table
  # (cmake/machines.txt), in its order, under the architecture that each
  # manifest gives it.
  include(${templates}/../cmake/machines.cmake)
  qhint_targets()
  set(installers)
  set(architectures)
  foreach(kind of machine winget scoop IN ZIP_LISTS qhint_targets_kind qhint_targets_of
      qhint_targets_machine qhint_targets_winget qhint_targets_scoop)
    if(NOT kind STREQUAL "windows" OR NOT of STREQUAL "-")
      continue()
    endif()
    foreach(type zip msi)
      set(file qhint-${version}-${machine}.${type})
      if(NOT EXISTS ${dir}/${file})
        message(FATAL_ERROR "manifests: no ${file}")
      endif()
      set(url_${type} ${url}/${file})
      file(SHA256 ${dir}/${file} sha256_${type})
    endforeach()
    string(TOUPPER ${sha256_msi} sha256_msi)
    # The product code as the installer holds it.
    execute_process(COMMAND msiinfo export ${dir}/qhint-${version}-${machine}.msi Property
      OUTPUT_VARIABLE properties RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT properties MATCHES "\nProductCode\t({[0-9A-F-]+})")
      message(FATAL_ERROR "manifests: no product code in qhint-${version}-${machine}.msi")
    endif()
    set(product_msi ${CMAKE_MATCH_1})
    string(CONFIGURE [=[
- Architecture: @winget@
  InstallerUrl: @url_msi@
  InstallerSha256: @sha256_msi@
  ProductCode: '@product_msi@'
]=] entry @ONLY)
    string(APPEND installers "${entry}")
    string(CONFIGURE [=[
        "@scoop@": {
            "url": "@url_zip@",
            "hash": "@sha256_zip@",
            "extract_dir": "qhint-@version@-@machine@"
        },
]=] entry @ONLY)
    string(APPEND architectures "${entry}")
  endforeach()
  # Each list takes the lines of its name in the template, the last
  # architecture without its comma.
  string(REGEX REPLACE "\n$" "" installers "${installers}")
  string(REGEX REPLACE ",\n$" "" architectures "${architectures}")
  set(written)
  foreach(template winget/Quandrel.Qhint.yaml winget/Quandrel.Qhint.installer.yaml
      winget/Quandrel.Qhint.locale.en-US.yaml scoop/qhint.json)
    configure_file(${templates}/${template}.in ${dir}/${template} @ONLY)
    list(APPEND written ${template})
  endforeach()
  set(${var} ${written} PARENT_SCOPE)
endfunction()
