# Checks that a Windows DLL imports none of the named functions (a service it
# must bind at run time instead, so that the DLL still loads where the service
# is missing).
#   cmake -DDLL=x.dll -DOBJDUMP=objdump -DABSENT="name1;name2" -P CheckDllImports.cmake
# objdump -p lists each imported DLL's functions as "vma hint name" lines below
# "DLL Name:", up to the next blank line.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KestDef.cmake)

kest_objdump_lines(${DLL} ${OBJDUMP} lines)
set(in_imports FALSE)
set(imported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    set(in_imports TRUE)
  elseif(line MATCHES "^[ \t]*$")
    set(in_imports FALSE)
  elseif(in_imports AND line MATCHES "^[ \t]*[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([^ \t]+)$")
    list(APPEND imported "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(errors "")
foreach(name IN LISTS ABSENT)
  if(name IN_LIST imported)
    string(APPEND errors "  ${name} is imported\n")
  endif()
endforeach()
if(errors)
  message(FATAL_ERROR "${DLL} must not import:\n${errors}")
endif()
