# The part of the package's model source that test fixtures build on: the
# source up to its "# ==== The rest of the printer" line. Fixtures add option
# and constraint records numbered after those of this part, so they take it
# rather than the whole model. Usable from CMake scripts run with -P too.
function(kest_read_model_core path out_var)
  file(READ ${path} text)
  string(FIND "${text}" "\n# ==== The rest of the printer" cut)
  if(cut GREATER -1)
    math(EXPR cut "${cut} + 1")
    string(SUBSTRING "${text}" 0 ${cut} text)
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
