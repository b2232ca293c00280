# Checks a Linux build of a package library against its .def: the dynamic
# symbols it defines are exactly the .def's names. (The version script keeps
# DllMain visible for the layer's loader, so a library checked here has none.)
#   cmake -DSO=libx.so -DDEF=x.def -DNM=nm -P CheckSoExports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KestDef.cmake)

execute_process(COMMAND ${NM} -D --defined-only ${SO} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${SO} failed (${rc})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(defined "")
foreach(line IN LISTS lines)
  # "address type name"; absolute symbols (type A) are version nodes.
  if(line MATCHES "^[0-9a-fA-F]+ ([^ ]) ([^ @]+)" AND NOT CMAKE_MATCH_1 STREQUAL "A")
    list(APPEND defined ${CMAKE_MATCH_2})
  endif()
endforeach()
list(SORT defined)
kest_parse_def(${DEF} names ordinals)
list(SORT names)
if(NOT defined STREQUAL names)
  message(FATAL_ERROR "${SO} exports [${defined}], its .def lists [${names}]")
endif()
message(STATUS "${SO}: exactly [${names}]")
