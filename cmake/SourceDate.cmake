# The date that the packages and the files made from the sources carry,
# so that the same sources give the same bytes, whoever builds them and
# whenever: SOURCE_DATE_EPOCH when the caller sets it (an empty one is
# taken as unset, as a shell's `SOURCE_DATE_EPOCH=` means); otherwise the
# committer date of the commit being built; otherwise, for sources that
# git archive wrote out (the source tarball), that commit's date, which
# git writes into the line below (export-subst in .gitattributes);
# otherwise, for other sources outside git, the fixed date below,
# 2026-12-22 00:00:00 UTC.
set(QHINT_ARCHIVED_SOURCE_DATE_EPOCH "$Format:%ct$")
set(QHINT_FALLBACK_SOURCE_DATE_EPOCH 1797897600)

# qhint_source_date_epoch(VAR SOURCE_DIR): sets VAR to that date, in
# seconds since 1970. Works in a project and in a cmake -P script alike.
function(qhint_source_date_epoch var source_dir)
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(${var} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  set(epoch ${QHINT_FALLBACK_SOURCE_DATE_EPOCH})
  if(QHINT_ARCHIVED_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(epoch ${QHINT_ARCHIVED_SOURCE_DATE_EPOCH})
  endif()
  # Only the sources' own repository, never one they happen to lie in.
  find_program(QHINT_GIT git DOC "The git that tells the sources' date")
  if(QHINT_GIT AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${QHINT_GIT} -C ${source_dir} log -1 --format=%ct
      OUTPUT_VARIABLE committed OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND committed MATCHES "^[0-9]+$")
      set(epoch ${committed})
    endif()
  endif()
  set(${var} ${epoch} PARENT_SCOPE)
endfunction()
