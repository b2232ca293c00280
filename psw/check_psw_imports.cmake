# Checks kestpsw.dll's import table: only system DLLs and kestpmc.dll, and
# from kestpmc.dll exactly the four functions by name and ordinal 8 unnamed.
#   cmake -DDLL=kestpsw.dll -DOBJDUMP=objdump -P check_psw_imports.cmake
# objdump -p lists each imported DLL's functions below "DLL Name:" as
# "vma hint name" lines, or "vma ordinal <none>" for one imported by number.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/KestDef.cmake)

kest_objdump_lines(${DLL} ${OBJDUMP} lines)
set(dll "")
set(dlls "")
set(pmc_names "")
set(pmc_ordinals "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls "${dll}")
  elseif(line MATCHES "^[ \t]*$")
    set(dll "")
  elseif(dll STREQUAL "kestpmc.dll" AND line MATCHES "^[ \t]*[0-9a-fA-F]+[ \t]+0*([0-9]+)[ \t]+<none>$")
    list(APPEND pmc_ordinals ${CMAKE_MATCH_1})
  elseif(dll STREQUAL "kestpmc.dll" AND line MATCHES "^[ \t]*[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+_*([^ \t]+)$")
    list(APPEND pmc_names "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(errors "")
set(system_dlls kernel32.dll msvcrt.dll user32.dll advapi32.dll)
foreach(d IN LISTS dlls)
  if(NOT d STREQUAL "kestpmc.dll" AND NOT d IN_LIST system_dlls AND NOT d MATCHES "^api-ms-win-")
    string(APPEND errors "  imports ${d}\n")
  endif()
endforeach()
list(SORT pmc_names)
set(expected_names
  Z13pmc_log_writePKcN11NPmcLogging9ELogLevelES0_z
  Z19pmc_create_get_dataPN10NPmcResult5ECodeE
  Z27pmc_create_data_gram_socketN14NPmcNetAddress9EProtocolEPP18IPmcDataGramSocket
  Z27pmc_create_find_device_snmpPN10NPmcResult5ECodeE)
if(NOT pmc_names STREQUAL expected_names)
  string(APPEND errors "  names imported from kestpmc.dll: ${pmc_names}\n")
endif()
if(NOT pmc_ordinals STREQUAL "8")
  string(APPEND errors "  ordinals imported from kestpmc.dll: ${pmc_ordinals} (expected 8 alone)\n")
endif()
if(errors)
  message(FATAL_ERROR "${DLL}:\n${errors}")
endif()
