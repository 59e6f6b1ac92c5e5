# CPack runs this on the staged tree before it builds a package: Debian
# wants man pages gzipped. Other packages keep the tree as installed.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  foreach(file IN LISTS files)
    if(file MATCHES "/man/man[1-9]/[^/]+\\.[1-9]$")
      execute_process(COMMAND gzip -9n "${file}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${file} failed: ${status}")
      endif()
    endif()
  endforeach()
endif()
