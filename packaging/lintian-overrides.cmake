# Writes the .deb's lintian overrides: those of packaging/lintian-overrides
# that the packaged program needs. The one for lazy binding goes only with
# a program that binds lazily: linked with -z now (as Debian's LDFLAGS
# with every hardening option link it), the program has nothing to
# override, and lintian reports an override that is not used.
#
#   cmake -DPROGRAM=FILE -DREADELF=TOOL -DSOURCE=FILE -DOUT=FILE -P lintian-overrides.cmake
execute_process(COMMAND ${READELF} --wide --dynamic ${PROGRAM}
  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} ${PROGRAM} failed: ${status}")
endif()
# What the linker writes for -z now: BIND_NOW in FLAGS, NOW in FLAGS_1.
set(binds_now FALSE)
if(elf MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" OR elf MATCHES "\\(FLAGS_1\\)[^\n]*Flags:[^\n]* NOW")
  set(binds_now TRUE)
endif()

# Each override comes after the comment that gives its reason: an
# override left out takes its comment with it.
# (Read whole, not with file(STRINGS), which drops a short line.)
file(READ ${SOURCE} source)
string(REPLACE ";" "\\;" source "${source}")
string(REGEX REPLACE "\n$" "" source "${source}")
string(REPLACE "\n" ";" lines "${source}")
set(text "")
set(comment "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    string(APPEND comment "${line}\n")
  elseif(binds_now AND line MATCHES "^[^ ]+: hardening-no-bindnow( |$)")
    set(comment "")
  else()
    string(APPEND text "${comment}${line}\n")
    set(comment "")
  endif()
endforeach()
file(WRITE ${OUT}.new "${text}${comment}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
