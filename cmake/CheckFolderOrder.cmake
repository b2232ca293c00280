# Checks that the folders of one area (ui/, langmon/) include each other's
# headers in one direction only: a folder includes headers of its own, of the
# area's top (the files beside the folders, there for all), and of the folders
# listed before it. The order is read from the README, where it is written
# once as a list of lines "- `<area>/<folder>/`: ...", lowest first.
#
# An include is resolved as the compiler resolves a quoted include of the
# area: beside the including file first, then from the area's folder; an
# include that resolves to neither (a header of common/ or of the layer) is
# not the area's and is not checked. The test folders (tests/, fuzz/, bench/)
# sit above every folder and are not checked. A folder of sources that the
# list does not place fails, so a new folder gets its floor when it is made.
#   cmake -DREADME=<README.md> -DAREA_DIR=<source of the area> [-DAREA=<name in the README>]
#         -P CheckFolderOrder.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED README OR NOT DEFINED AREA_DIR)
  message(FATAL_ERROR "usage: cmake -DREADME=<README.md> -DAREA_DIR=<folder> [-DAREA=<name>] -P CheckFolderOrder.cmake")
endif()
get_filename_component(AREA_DIR "${AREA_DIR}" ABSOLUTE)
if(NOT DEFINED AREA)
  get_filename_component(AREA "${AREA_DIR}" NAME)
endif()
if(NOT EXISTS "${README}" OR NOT IS_DIRECTORY "${AREA_DIR}")
  message(FATAL_ERROR "no README at ${README} or no folder ${AREA_DIR}")
endif()

set(test_folders tests fuzz bench)

# Stops with the text unwrapped on standard error, so each finding stays one
# line that names the file and the header.
function(fail text)
  message(NOTICE "${text}")
  message(FATAL_ERROR "the folder order of ${AREA}/ is broken")
endfunction()

# The order: the folders of the README's list, lowest first.
file(STRINGS "${README}" listed REGEX "^- `${AREA}/[A-Za-z0-9_]+/`")
set(order "")
foreach(line IN LISTS listed)
  string(REGEX REPLACE "^- `${AREA}/([A-Za-z0-9_]+)/`.*" "\\1" folder "${line}")
  if(folder IN_LIST order)
    fail("${README}: ${AREA}/${folder}/ is listed twice")
  endif()
  if(NOT IS_DIRECTORY "${AREA_DIR}/${folder}")
    fail("${README}: ${AREA}/${folder}/ is listed but there is no such folder")
  endif()
  list(APPEND order "${folder}")
endforeach()
if(NOT order)
  fail("${README} lists no folder of ${AREA}/ (lines \"- `${AREA}/<folder>/`: ...\")")
endif()

# The floor of a file of the area: -1 for the area's top, the folder's place
# in the order, or "test" for the test folders. A folder the order lacks is
# reported.
set(unplaced "")
function(floor_of path out)
  file(RELATIVE_PATH rel "${AREA_DIR}" "${path}")
  if(NOT rel MATCHES "/")
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  if(folder IN_LIST test_folders)
    set(${out} test PARENT_SCOPE)
    return()
  endif()
  list(FIND order "${folder}" index)
  set(${out} ${index} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources "${AREA_DIR}/*.cpp" "${AREA_DIR}/*.h" "${AREA_DIR}/*.c")
list(SORT sources)
set(flagged "")
foreach(source IN LISTS sources)
  floor_of("${source}" floor)
  if(floor STREQUAL "test")
    continue()
  endif()
  file(RELATIVE_PATH name "${AREA_DIR}" "${source}")
  if(floor EQUAL -1 AND name MATCHES "/")
    string(REGEX REPLACE "/.*" "" folder "${name}")
    if(NOT folder IN_LIST unplaced)
      list(APPEND unplaced "${folder}")
    endif()
    continue()
  endif()
  get_filename_component(here "${source}" DIRECTORY)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(EXISTS "${here}/${header}")
      get_filename_component(target "${here}/${header}" ABSOLUTE)
    elseif(EXISTS "${AREA_DIR}/${header}")
      get_filename_component(target "${AREA_DIR}/${header}" ABSOLUTE)
    else()
      continue()
    endif()
    file(RELATIVE_PATH target_name "${AREA_DIR}" "${target}")
    if(target_name MATCHES "^\\.\\./")
      continue()
    endif()
    floor_of("${target}" target_floor)
    if(target_floor STREQUAL "test")
      list(APPEND flagged "${AREA}/${name} includes ${header}, a header of the tests")
    elseif(target_floor EQUAL -1 AND target_name MATCHES "/")
      # A header of a folder the order lacks; the folder is reported itself.
    elseif(target_floor GREATER floor)
      string(REGEX REPLACE "/.*" "" from "${name}")
      if(floor EQUAL -1)
        set(from "the top of ${AREA}")
      else()
        set(from "${AREA}/${from}/")
      endif()
      string(REGEX REPLACE "/.*" "" to "${target_name}")
      list(APPEND flagged "${AREA}/${name} includes ${header}: ${AREA}/${to}/ is listed after ${from}")
    endif()
  endforeach()
endforeach()

foreach(folder IN LISTS unplaced)
  list(APPEND flagged "${AREA}/${folder}/ holds sources but ${README} does not place it in ${AREA}/'s order")
endforeach()
if(flagged)
  list(LENGTH flagged count)
  list(JOIN flagged "\n  " lines)
  fail("${count} include(s) of ${AREA}/ run against the folder order of ${README}:\n  ${lines}")
endif()
list(LENGTH order folders)
message(STATUS "${AREA}/: the includes follow the order of its ${folders} folders")
