# Build helpers shared by every folder of the package.
#
#   kest_add_library(name DEF file.def SOURCES ... [LINK ...] [TEST_ONLY])
#       A Windows DLL of the package. Its exports are listed once, in the .def file:
#       on Linux the build derives a version script (the library exports exactly that
#       list) and an ordinal table embedded as an ELF note, which the Win32 layer's
#       GetProcAddress reads for MAKEINTRESOURCE lookups.
#   kest_add_static_library(name SOURCES ... [LINK ...])
#       Code compiled into several DLLs (kestcommon).
#   kest_add_gtest(name SOURCES ... [LINK ...])
#       A GoogleTest program; its tests carry the CTest label of their top folder.
#   kest_add_fuzzer(name SOURCES ... [LINK ...] CORPUS dir [SECONDS n])
#       A libFuzzer target, built only in the fuzz preset, run for a bounded time
#       under the CTest label "fuzz".
#   kest_add_benchmark(name SOURCES ... [LINK ...])
#       A Google Benchmark program, built only with KEST_BENCH; never a test.
#   kest_add_tool(name SOURCES ... [LINK ...])
#       A host tool of tools/ (model database compiler, pxldump, print host).

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/KestDef.cmake)

set(KEST_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH KEST_ROOT)

if(KEST_MINGW_CHECK)
  # Windows DLLs need no position-independent code, and libgcc and libstdc++ go
  # inside each DLL: no driver folder holds their DLLs.
  set(KEST_MINGW_LINK_OPTIONS -static-libgcc -static-libstdc++)
  find_program(KEST_MINGW_OBJDUMP NAMES ${CMAKE_CXX_COMPILER_TARGET}-objdump x86_64-w64-mingw32-objdump objdump)
endif()

set(KEST_WARNINGS -Wall -Wextra -Werror)
add_compile_definitions(UNICODE _UNICODE)

if(KEST_SANITIZE AND NOT KEST_MINGW_CHECK)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(KEST_TSAN AND NOT KEST_MINGW_CHECK)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(KEST_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz preset needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The CTest label of a folder: its first path component below the source root.
function(kest_folder_label out_var)
  file(RELATIVE_PATH rel ${KEST_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out_var} ${top} PARENT_SCOPE)
endfunction()

# Writes the Linux version script and the ordinal note source of one .def.
function(kest_generate_def_outputs target def_file script_var note_var)
  kest_parse_def(${def_file} names ordinals)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports)
  set(script ${dir}/${target}.map)
  set(note ${dir}/${target}_ordinals.cpp)

  set(map "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND map "    ${n};\n")
  endforeach()
  string(APPEND map "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${map}" @ONLY)

  # ELF note "KEST", type 0x4B4F5244: u32 count, count x (u32 ordinal, u32 name
  # offset from the start of the descriptor), then the NUL-terminated names.
  list(LENGTH ordinals count)
  set(asm "")
  string(APPEND asm "\".pushsection .note.kest.ordinals,\\\"a\\\",%note\\n\"\n")
  string(APPEND asm "\".balign 4\\n\"\n")
  string(APPEND asm "\".long 5\\n\"\n")
  string(APPEND asm "\".long .Lkest_desc_end - .Lkest_desc\\n\"\n")
  string(APPEND asm "\".long 0x4B4F5244\\n\"\n")
  string(APPEND asm "\".asciz \\\"KEST\\\"\\n\"\n")
  string(APPEND asm "\".balign 4\\n\"\n")
  string(APPEND asm "\".Lkest_desc:\\n\"\n")
  string(APPEND asm "\".long ${count}\\n\"\n")
  set(i 0)
  foreach(pair IN LISTS ordinals)
    string(REGEX REPLACE ":.*$" "" ord "${pair}")
    string(APPEND asm "\".long ${ord}, .Lkest_name${i} - .Lkest_desc\\n\"\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(i 0)
  foreach(pair IN LISTS ordinals)
    string(REGEX REPLACE "^[0-9]+:" "" nm "${pair}")
    string(APPEND asm "\".Lkest_name${i}: .asciz \\\"${nm}\\\"\\n\"\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND asm "\".balign 4\\n\"\n")
  string(APPEND asm "\".Lkest_desc_end:\\n\"\n")
  string(APPEND asm "\".popsection\\n\"\n")
  file(CONFIGURE OUTPUT ${note}
       CONTENT "// Generated from ${def_file}: the ordinal table of ${target}.\n__asm__(\n${asm});\n"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def_file})
  set(${script_var} ${script} PARENT_SCOPE)
  set(${note_var} ${note} PARENT_SCOPE)
endfunction()

function(kest_add_library name)
  cmake_parse_arguments(ARG "TEST_ONLY" "DEF" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_DEF)
    message(FATAL_ERROR "kest_add_library(${name}): every library lists its exports in a .def file")
  endif()
  get_filename_component(def ${ARG_DEF} ABSOLUTE)
  if(KEST_MINGW_CHECK)
    if(ARG_TEST_ONLY)
      return()
    endif()
    # The .def among the sources is handed to the linker as the export table.
    add_library(${name} SHARED ${ARG_SOURCES} ${def})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} LINK_DEPENDS ${def})
    target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_options(${name} PRIVATE ${KEST_MINGW_LINK_OPTIONS})
    target_link_libraries(${name} PUBLIC platform ${ARG_LINK})
    # The DLL must show every name and ordinal of its .def in its export table.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${name}> -DDEF=${def}
              -DOBJDUMP=${KEST_MINGW_OBJDUMP} -P ${KEST_ROOT}/cmake/CheckDllExports.cmake
      VERBATIM)
    return()
  endif()
  if(KEST_FUZZ)
    # Fuzz targets link the code they fuzz as static archives, built only
    # when a fuzz target needs them.
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    kest_generate_def_outputs(${name} ${def} script note)
    add_library(${name} SHARED ${ARG_SOURCES} ${note})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${script})
    target_link_options(${name} PRIVATE -Wl,--version-script=${script} -Wl,-z,defs)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "lib" OUTPUT_NAME ${name})
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC platform ${ARG_LINK})
endfunction()

function(kest_add_static_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(KEST_FUZZ)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC platform ${ARG_LINK})
endfunction()

function(kest_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  kest_folder_label(label)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(kest_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS" "SOURCES;LINK" ${ARGN})
  if(NOT KEST_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  # libFuzzer writes new inputs into the first corpus folder: keep the checked-in
  # seeds read-only by fuzzing a copy.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DSEEDS=${ARG_CORPUS}
            -DWORK=${work} -DSECONDS=${ARG_SECONDS} -P ${KEST_ROOT}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY KEST_FUZZERS ${name})
endfunction()

function(kest_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(NOT KEST_BENCH OR KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
endfunction()

function(kest_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
endfunction()
