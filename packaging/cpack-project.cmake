# cpack reads this before it makes each package. The files in every
# archive carry the sources' date (cmake/SourceDate.cmake), so that the
# same sources make the same package, unless the one who packages sets
# SOURCE_DATE_EPOCH. An empty one counts as unset: rpm refuses it.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QHINT_SOURCE_DATE_EPOCH})
endif()
# A zip holds that date as a clock shows it, with no time zone: the clock
# is UTC's, as in the dist workflow, so that a zip packed by hand anywhere
# is dated as a released one.
set(ENV{TZ} UTC)

# Where each kind of package has a layout of its own (packaging/
# posix.cmake), the generator takes its component alone.
if(DEFINED CPACK_QHINT_COMPONENT_${CPACK_GENERATOR})
  set(CPACK_COMPONENTS_ALL ${CPACK_QHINT_COMPONENT_${CPACK_GENERATOR}})
  # The tarball unpacks into a folder of its own name, as it would without
  # components; a .deb or .rpm unpacks at the root.
  if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  endif()
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_QHINT_DEB_DEPENDS_FILE)
  file(READ ${CPACK_QHINT_DEB_DEPENDS_FILE} CPACK_DEBIAN_PACKAGE_DEPENDS)
  if(CPACK_DEBIAN_PACKAGE_DEPENDS MATCHES "^error: (.*)")
    message(FATAL_ERROR "No Depends for the .deb: ${CMAKE_MATCH_1}")
  endif()
endif()
