# cpack reads this before it makes each package. The files in every
# archive carry the sources' date (cmake/SourceDate.cmake), so that the
# same sources make the same package, unless the one who packages sets
# SOURCE_DATE_EPOCH.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QHINT_SOURCE_DATE_EPOCH})
endif()
