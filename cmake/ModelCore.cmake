# The part of the package's model source that test fixtures build on: the
# source up to its "# ==== The rest of the printer" line. Fixtures add option
# and constraint records numbered after those of this part, so they take it
# rather than the whole model. Records of this part may refer to constraints
# of the rest (the installed options' rules) and a feature may list options
# of the rest after its own: those references are left out, since a
# fixture's own constraints and options take their positions. Usable from
# CMake scripts run with -P too.
# Drops from every "<keyword> n n ..." line of `text_var` the numbers above
# `limit`; a line left without one goes.
function(kest_model_core_keep_below text_var keyword limit)
  set(text "${${text_var}}")
  string(REGEX MATCHALL "\n  ${keyword}( [0-9]+)+\n" lines "${text}")
  list(REMOVE_DUPLICATES lines)
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[0-9]+" numbers "${line}")
    set(kept "")
    foreach(number IN LISTS numbers)
      if(number LESS_EQUAL limit)
        string(APPEND kept " ${number}")
      endif()
    endforeach()
    if(kept STREQUAL "")
      string(REPLACE "${line}" "\n" text "${text}")
    else()
      string(REPLACE "${line}" "\n  ${keyword}${kept}\n" text "${text}")
    endif()
  endforeach()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(kest_read_model_core path out_var)
  file(READ ${path} text)
  string(FIND "${text}" "\n# ==== The rest of the printer" cut)
  if(cut GREATER -1)
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${text}" 0 ${cut} text)
  endif()
  string(REGEX MATCHALL "\nrecord constraint [0-9]+" defined "${text}")
  list(LENGTH defined count)
  kest_model_core_keep_below(text forward ${count})
  # Options of either kind: a feature's list keeps those this part defines.
  string(REGEX MATCHALL "\nrecord document-option [0-9]+" documentOptions "${text}")
  string(REGEX MATCHALL "\nrecord printer-option [0-9]+" printerOptions "${text}")
  list(LENGTH documentOptions documentCount)
  list(LENGTH printerOptions printerCount)
  set(optionCount ${documentCount})
  if(printerCount GREATER optionCount)
    set(optionCount ${printerCount})
  endif()
  kest_model_core_keep_below(text options ${optionCount})
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
