# Runs CheckFolderOrder.cmake over small made-up areas, each beside the
# answer it must give: passes, or fails naming the include (or the folder)
# at fault.
#   cmake -DWORK=<scratch folder> -P CheckFolderOrderCases.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED WORK)
  message(FATAL_ERROR "usage: cmake -DWORK=<scratch folder> -P CheckFolderOrderCases.cmake")
endif()
set(check "${CMAKE_CURRENT_LIST_DIR}/CheckFolderOrder.cmake")

# The README of every case: low/ below mid/ below high/.
set(readme "# area\n\nA folder includes headers only of the folders listed before it:\n\n- `area/low/`: the ground.\n- `area/mid/`: above it.\n- `area/high/`: the top.\n\nNot a floor: `area/low/` named in a sentence.\n")
# The files every case starts from, as path|text pairs; each case adds its own.
set(base_files
    "low/low.h|#pragma once\n#include \"top.h\"\n"
    "mid/mid.h|#pragma once\n#include \"low/low.h\"\n#include <vector>\n#include \"model_db/model_db.h\"\n"
    "high/high.cpp|#include \"high/high.h\"\n#include \"mid/mid.h\"\n#include \"low/low.h\"\n"
    "high/high.h|#pragma once\n"
    "top.h|#pragma once\n"
    "tests/high_test.cpp|#include \"high/high.h\"\n#include \"low/low.h\"\n")

# name | expected: PASS or a text the failure names | the case's own files
set(cases
    "ordered|PASS|"
    "one floor up|area/low/low.cpp includes mid/mid.h: area/mid/ is listed after area/low/|low/low.cpp=#include \"mid/mid.h\"\n"
    "two floors up, spaced directive|area/low/low.cpp includes high/high.h|low/low.cpp=  #  include \"high/high.h\"  // the top\n"
    "up through a relative path|area/mid/mid.cpp includes ../high/high.h|mid/mid.cpp=#include \"../high/high.h\"\n"
    "a subfolder belongs to its folder|area/low/deep/deep.cpp includes mid/mid.h|low/deep/deep.cpp=#include \"mid/mid.h\"\n"
    "into a subfolder above|area/mid/mid.cpp includes high/deep/deep.h|high/deep/deep.h=#pragma once\n^mid/mid.cpp=#include \"high/deep/deep.h\"\n"
    "the top includes a folder|the top of area|top.cpp=#include \"low/low.h\"\n"
    "product code includes the tests|area/high/more.cpp includes tests/fixture.h, a header of the tests|tests/fixture.h=#pragma once\n^high/more.cpp=#include \"tests/fixture.h\"\n"
    "a folder the order lacks|area/extra/ holds sources but|extra/extra.cpp=#include \"low/low.h\"\n"
    "a commented include is no include|PASS|low/low.cpp=// #include \"high/high.h\"\n/* the page */\n"
    "a header of another area|PASS|low/low.cpp=#include \"settings_ids.h\"\n"
    "a header beside the file comes first|PASS|low/mid/mid.h=#pragma once\n^low/low.cpp=#include \"mid/mid.h\"\n")

function(write_file root entry separator)
  string(FIND "${entry}" "${separator}" cut)
  string(SUBSTRING "${entry}" 0 ${cut} path)
  math(EXPR cut "${cut} + 1")
  string(SUBSTRING "${entry}" ${cut} -1 text)
  file(WRITE "${root}/area/${path}" "${text}")
endfunction()

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 expected)
  list(GET fields 2 own)
  math(EXPR index "${index} + 1")
  set(root "${WORK}/case${index}")
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/README.md" "${readme}")
  foreach(entry IN LISTS base_files)
    string(REPLACE "|" "=" entry "${entry}")
    write_file("${root}" "${entry}" "=")
  endforeach()
  # The case's own files, separated by "^" in the table.
  if(NOT own STREQUAL "")
    string(REPLACE "^" ";" own "${own}")
    foreach(entry IN LISTS own)
      write_file("${root}" "${entry}" "=")
    endforeach()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${root}/README.md -DAREA_DIR=${root}/area -P ${check}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: failed where it should pass:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expected}" found)
    if(result EQUAL 0)
      list(APPEND failures "${name}: passed where it should fail naming \"${expected}\"")
    elseif(found EQUAL -1)
      list(APPEND failures "${name}: failed without naming \"${expected}\":\n${err}")
    endif()
  endif()
endforeach()

# The order itself: an area the README lists nothing of, and a folder listed
# twice, are errors, not an empty order that lets everything through.
set(root "${WORK}/order")
file(REMOVE_RECURSE "${root}")
file(WRITE "${root}/area/low/low.cpp" "#include \"high/high.h\"\n")
file(WRITE "${root}/area/high/high.h" "#pragma once\n")
foreach(variant "none|# area\\n\\nNo list.\\n|lists no folder of area/"
                "twice|- `area/low/`: a.\\n- `area/high/`: b.\\n- `area/low/`: c.\\n|area/low/ is listed twice"
                "missing|- `area/low/`: a.\\n- `area/gone/`: b.\\n- `area/high/`: c.\\n|area/gone/ is listed but there is no such folder")
  string(REPLACE "|" ";" fields "${variant}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE "${root}/README.md" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${root}/README.md -DAREA_DIR=${root}/area -P ${check}
                  RESULT_VARIABLE result ERROR_VARIABLE err)
  string(FIND "${err}" "${expected}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    list(APPEND failures "order ${name}: expected a failure naming \"${expected}\", got ${result}:\n${err}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" lines)
  message(FATAL_ERROR "${lines}")
endif()
message(STATUS "the folder-order check answered all ${index} cases and the order errors as expected")
