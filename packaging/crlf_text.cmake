# crlf_text(OUT TEXT): writes TEXT as a text file for DOS and Windows: its
# lines ended in CR LF, and 7-bit characters only, which every code page
# shows alike. OUT is rewritten only when it changes.
function(crlf_text out text)
  string(REGEX MATCH "[^\t\n -~]" other "${text}")
  if(other)
    message(FATAL_ERROR "${out}: a character outside 7-bit ASCII: '${other}'")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out}.new "${text}")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
endfunction()


# crlf_configure(OUT TEMPLATE): TEMPLATE, its @VARIABLES@ replaced, as a
# text file for DOS and Windows (crlf_text); the build is configured again
# when TEMPLATE changes.
function(crlf_configure out template)
  file(READ ${template} text)
  string(CONFIGURE "${text}" text @ONLY)
  crlf_text(${out} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
endfunction()
