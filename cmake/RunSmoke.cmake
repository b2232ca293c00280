# Runs one smoke program and compares what it prints with its golden text.
#   cmake -DPROGRAM=x [-DLAUNCHER=wine-run.sh|netns-run.sh] [-DWINDOWS=ON] -DGOLDEN=x.golden
#         -DACTUAL=out.txt -P RunSmoke.cmake
# The Linux run writes the golden instead when KEST_UPDATE_GOLDEN=1 is in the
# environment; the Windows run under Wine never does, so it must equal the
# Linux one byte for byte. Line ends are compared as LF (msvcrt writes CR LF
# to a text stream).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${LAUNCHER} ${PROGRAM}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(REPLACE "\r\n" "\n" out "${out}")
message("${out}")
if(NOT err STREQUAL "")
  message("stderr:\n${err}")
endif()
if(NOT WINDOWS AND "$ENV{KEST_UPDATE_GOLDEN}" STREQUAL "1")
  # Only a run whose every check passed becomes the golden.
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited with ${rc}: the golden is left as it was")
  endif()
  file(WRITE ${GOLDEN} "${out}")
  message("wrote ${GOLDEN}")
endif()
if(NOT EXISTS ${GOLDEN})
  message(FATAL_ERROR "no golden ${GOLDEN}: run the Linux build's test with KEST_UPDATE_GOLDEN=1")
endif()
file(READ ${GOLDEN} golden)
if(NOT out STREQUAL golden)
  file(WRITE ${ACTUAL} "${out}")
  message(FATAL_ERROR "the output differs from ${GOLDEN} (this run's output: ${ACTUAL})")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
