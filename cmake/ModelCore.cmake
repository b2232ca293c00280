# The part of the package's model source that test fixtures build on: the
# source up to its "# ==== The rest of the printer" line. Fixtures add option
# and constraint records numbered after those of this part, so they take it
# rather than the whole model. Records of this part may refer to constraints
# of the rest (the installed options' rules): those references are left out,
# since a fixture's own constraints take their positions. Usable from CMake
# scripts run with -P too.
function(kest_read_model_core path out_var)
  file(READ ${path} text)
  string(FIND "${text}" "\n# ==== The rest of the printer" cut)
  if(cut GREATER -1)
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${text}" 0 ${cut} text)
  endif()
  string(REGEX MATCHALL "\nrecord constraint [0-9]+" defined "${text}")
  list(LENGTH defined count)
  string(REGEX MATCHALL "\n  forward( [0-9]+)+\n" lines "${text}")
  list(REMOVE_DUPLICATES lines)
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[0-9]+" numbers "${line}")
    set(kept "")
    foreach(number IN LISTS numbers)
      if(number LESS_EQUAL count)
        string(APPEND kept " ${number}")
      endif()
    endforeach()
    if(kept STREQUAL "")
      string(REPLACE "${line}" "\n" text "${text}")
    else()
      string(REPLACE "${line}" "\n  forward${kept}\n" text "${text}")
    endif()
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
