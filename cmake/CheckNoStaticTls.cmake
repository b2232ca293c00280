# Checks that no shared library in a folder asks for glibc's static TLS block
# (the STATIC_TLS flag of its dynamic section, set by initial-exec thread
# data): such a library loads only with the program, never by dlopen into a
# process that did not link it, once its thread data outgrows glibc's small
# reserve.
#   cmake -DDIR=<folder> -DREADELF=readelf -P CheckNoStaticTls.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB libraries ${DIR}/*.so)
if(NOT libraries)
  message(FATAL_ERROR "no shared library in ${DIR}")
endif()
set(flagged "")
foreach(library IN LISTS libraries)
  execute_process(COMMAND ${READELF} -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${READELF} -d ${library} failed (${rc})")
  endif()
  if(dynamic MATCHES "STATIC_TLS")
    list(APPEND flagged ${library})
  endif()
endforeach()
list(LENGTH libraries count)
if(flagged)
  message(FATAL_ERROR "STATIC_TLS in [${flagged}]")
endif()
message(STATUS "${count} libraries in ${DIR}, none with STATIC_TLS")
