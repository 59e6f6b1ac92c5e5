# The table of targets, cmake/machines.txt, as one list a column in the
# caller's scope, an entry a target in the table's order.
#
# qhint_targets(): every target: qhint_targets_target, _kind, _of, _build,
# _triplet, _machine, _rpm, _musl, _qemu, _winget, _scoop, _pacman and
# _description.
#
# qhint_machines(): the Linux machines alone: qhint_machines_debian (the
# target's name without its linux-), _rpm, _uname (the machine column),
# _triplet, _musl, _qemu, _pacman and _description.
set(qhint_target_columns
  target kind of build triplet machine rpm musl qemu winget scoop pacman description)

function(qhint_targets)
  set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/machines.txt)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  endif()
  set(columns ${qhint_target_columns})
  foreach(column IN LISTS columns)
    set(${column})
  endforeach()
  file(STRINGS ${table} rows REGEX "^[^#]")
  # Every column but the last is one word; the last, the rest of the row.
  list(POP_BACK columns last)
  foreach(row IN LISTS rows)
    set(rest "${row}")
    foreach(column IN LISTS columns)
      if(NOT rest MATCHES "^([^ \t]+)[ \t]+(.*[^ \t])[ \t]*$")
        message(FATAL_ERROR "${table}: not a row of every column: ${row}")
      endif()
      list(APPEND ${column} "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
    endforeach()
    list(APPEND ${last} "${rest}")
  endforeach()
  list(APPEND columns ${last})
  foreach(column IN LISTS columns)
    set(qhint_targets_${column} "${${column}}" PARENT_SCOPE)
  endforeach()
endfunction()

function(qhint_machines)
  qhint_targets()
  set(columns debian rpm uname triplet musl qemu pacman description)
  foreach(column IN LISTS columns)
    set(all_${column})
  endforeach()
  foreach(target kind rpm uname triplet musl qemu pacman description IN ZIP_LISTS
      qhint_targets_target qhint_targets_kind qhint_targets_rpm qhint_targets_machine
      qhint_targets_triplet qhint_targets_musl qhint_targets_qemu qhint_targets_pacman
      qhint_targets_description)
    if(kind STREQUAL "linux")
      string(REGEX REPLACE "^linux-" "" debian "${target}")
      foreach(column IN LISTS columns)
        list(APPEND all_${column} "${${column}}")
      endforeach()
    endif()
  endforeach()
  foreach(column IN LISTS columns)
    set(qhint_machines_${column} "${all_${column}}" PARENT_SCOPE)
  endforeach()
endfunction()

# qhint_target_row(PREFIX COLUMN VALUE): the columns of the first target,
# not a variant, whose COLUMN holds VALUE, as PREFIX_COLUMN in the caller's
# scope; a fatal error where there is none.
function(qhint_target_row prefix column value)
  qhint_targets()
  list(LENGTH qhint_targets_target count)
  math(EXPR last "${count} - 1")
  foreach(row RANGE ${last})
    list(GET qhint_targets_of ${row} of)
    list(GET qhint_targets_${column} ${row} have)
    if(of STREQUAL "-" AND have STREQUAL "${value}")
      foreach(name IN LISTS qhint_target_columns)
        list(GET qhint_targets_${name} ${row} cell)
        set(${prefix}_${name} "${cell}" PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "cmake/machines.txt: no target whose ${column} is ${value}")
endfunction()
