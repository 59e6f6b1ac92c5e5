# Writes the shell completions from the keys that the program's own topic
# table holds, as printed by qhint_list_topics.
#
#   cmake -DLIST_TOPICS=TOOL [-DRUNNER=COMMAND] -DSOURCE=DIR -DOUT=DIR
#         -P completions.cmake
#
# RUNNER is the emulator's command line, words split at blanks, for a
# tool built for another machine.
separate_arguments(runner UNIX_COMMAND "${RUNNER}")
execute_process(COMMAND ${runner} ${LIST_TOPICS}
  OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LIST_TOPICS} failed: ${status}")
endif()

string(REPLACE "\n" ";" keys "${listed}")
set(words "")
foreach(key IN LISTS keys)
  # The empty key is a run with no topic: nothing to complete.
  if(key STREQUAL "")
    continue()
  endif()
  # Single quotes are then enough for bash, zsh and fish alike.
  if(NOT key MATCHES "^[A-Za-z/?]+$")
    message(FATAL_ERROR "no quoting rule for the topic key '${key}'")
  endif()
  string(APPEND words " '${key}'")
endforeach()
string(STRIP "${words}" QHINT_TOPICS)

configure_file(${SOURCE}/qhint.bash.in ${OUT}/qhint.bash @ONLY)
configure_file(${SOURCE}/_qhint.in ${OUT}/_qhint @ONLY)
configure_file(${SOURCE}/qhint.fish.in ${OUT}/qhint.fish @ONLY)
