# crlf_configure(OUT TEMPLATE): TEMPLATE, its @VARIABLES@ replaced, as a
# text file for DOS and Windows: its lines ended in CR LF, and 7-bit
# characters only, which every code page shows alike. OUT is rewritten
# only when it changes, and the build is configured again when TEMPLATE
# does.
function(crlf_configure out template)
  configure_file(${template} ${out} @ONLY NEWLINE_STYLE CRLF)
  file(READ ${out} text)
  string(REGEX MATCH "[^\t\r\n -~]" other "${text}")
  if(other)
    file(REMOVE ${out})
    message(FATAL_ERROR "${out}: a character outside 7-bit ASCII: '${other}'")
  endif()
endfunction()
