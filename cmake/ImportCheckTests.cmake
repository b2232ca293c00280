# The import check must fail on each kind of wrong line: every case runs
# CheckDllImports.cmake on a DLL of this build with a list that is wrong in one
# line and expects the check's own complaint (tests of the mingw test preset).
include_guard(GLOBAL)

set(import_case_dir ${CMAKE_BINARY_DIR}/import_check_cases)
set(system_lines "dll KERNEL32.dll\ndll msvcrt.dll\n")
set(pmc_names
  "Z13pmc_log_writePKcN11NPmcLogging9ELogLevelES0_z"
  "Z19pmc_create_get_dataPN10NPmcResult5ECodeE"
  "Z27pmc_create_data_gram_socketN14NPmcNetAddress9EProtocolEPP18IPmcDataGramSocket"
  "Z27pmc_create_find_device_snmpPN10NPmcResult5ECodeE")
list(JOIN pmc_names " " all_pmc_names)
list(SUBLIST pmc_names 0 3 three)
list(JOIN three " " three_pmc_names)

# name | DLL target | list text | the complaint expected
set(import_cases
  "dll_not_listed|kestdm|dll KERNEL32.dll\n|imports msvcrt\\.dll, which its list does not allow"
  "name_missing|kestpsw|${system_lines}dll kestpmc.dll only ${three_pmc_names} #8\n|functions imported from kestpmc\\.dll"
  "wrong_ordinal|kestpsw|${system_lines}dll kestpmc.dll only ${all_pmc_names} #9\n|ordinals imported from kestpmc\\.dll"
  "never_imported|kestdm|${system_lines}never GetModuleHandleExW\n|imports GetModuleHandleExW from kernel32\\.dll"
  "windows95_wide|kestdm|${system_lines}windows95\n|imports the wide-character CreateFileW from kernel32\\.dll"
  "windows95_header|kestdm|${system_lines}windows95\n|MajorSubsystemVersion is '5', not 4"
  "unreadable_line|kestdm|${system_lines}allow everything\n|cannot read 'allow everything'")
foreach(case IN LISTS import_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 dll)
  list(GET fields 2 text)
  list(GET fields 3 complaint)
  set(list_file ${import_case_dir}/${name}.imports)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}")
  add_test(NAME import_check_${name}
    COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${dll}> -DLIST=${list_file} -DOBJDUMP=${KEST_MINGW_OBJDUMP}
            -P ${KEST_ROOT}/cmake/CheckDllImports.cmake)
  set_tests_properties(import_check_${name} PROPERTIES LABELS imports PASS_REGULAR_EXPRESSION "${complaint}")
endforeach()
