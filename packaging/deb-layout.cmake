# CPack runs this on the staged tree before it builds a package. A .deb
# takes the Debian layout: man pages gzipped; in the package's doc folder
# the machine-readable copyright file and the gzipped changelog in place
# of the bare license (which lintian would count twice); the program
# stripped of the compiler's notes too, as Debian's own tools strip it;
# and lintian's overrides. Other packages keep the tree as installed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(gzip file)
  execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${status}")
  endif()
endfunction()

file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS files)
  if(file MATCHES "/bin/[^/]+$")
    execute_process(
      COMMAND ${CPACK_QHINT_STRIP} --remove-section=.comment
              --remove-section=.note "${file}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip ${file} failed: ${status}")
    endif()
  elseif(file MATCHES "/man/man[1-9]/[^/]+\\.[1-9]$")
    gzip("${file}")
  elseif(file MATCHES "/share/doc/qhint/LICENSE$")
    get_filename_component(doc "${file}" DIRECTORY)
    file(REMOVE "${file}")
    file(COPY ${CPACK_QHINT_DEBIAN_DOCS} DESTINATION "${doc}"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    gzip("${doc}/changelog")
    get_filename_component(share "${doc}/../.." ABSOLUTE)
    file(MAKE_DIRECTORY "${share}/lintian/overrides")
    file(COPY_FILE ${CPACK_QHINT_LINTIAN_OVERRIDES}
      "${share}/lintian/overrides/qhint")
  endif()
endforeach()
