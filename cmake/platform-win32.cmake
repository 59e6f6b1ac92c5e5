# qhint in the Windows console: a lone, statically linked qhint.exe (the
# toolchain links it so), and a zip of it with its README and license, for
# a folder of the user's choice.
add_executable(qhint ${qhint_platform_sources})

install(TARGETS qhint RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-win64)
else()
  set(CPACK_PACKAGE_FILE_NAME qhint-${PROJECT_VERSION}-win32)
endif()
