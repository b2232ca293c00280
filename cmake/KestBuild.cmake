# Build helpers shared by every folder of the package.
#
#   kest_add_library(name DEF file.def SOURCES ... [LINK ...] [INCLUDES ...] [ARCH x86_64 i686]
#                    [TEST_ONLY] [SHARED_OBJECTS])
#       A Windows DLL of the package, made for the Windows processors ARCH names
#       (x86_64 when none; the Linux build makes every library). Its exports are
#       listed once, in the .def file:
#       on Linux the build derives a version script (the library exports exactly that
#       list, and its entry point for the layer's loader) and an ordinal table
#       embedded as an ELF note, which the Win32 layer's GetProcAddress reads for
#       MAKEINTRESOURCE lookups. INCLUDES are the folders its callers include
#       from (its own folder is always searched when it compiles). With
#       SHARED_OBJECTS the Linux build compiles the sources once into the object
#       library name_objects, which test programs that reach the library's
#       internals link instead of compiling the sources again.
#   kest_add_static_library(name SOURCES ... [LINK ...] [INCLUDES ...])
#       Code compiled into several DLLs (kestcommon); its folder and INCLUDES are
#       its callers' include folders.
#   kest_add_gtest(name SOURCES ... [LINK ...] [INCLUDES ...])
#       A GoogleTest program; its tests carry the CTest label of their top folder.
#   kest_add_fuzzer(name SOURCES ... [LINK ...] [INCLUDES ...] CORPUS dir [SECONDS n]
#                   [SEED_PROGRAM target])
#       A libFuzzer target, built only in the fuzz preset, run for a bounded time
#       under the CTest label "fuzz". With SEED_PROGRAM the corpus folder is
#       made at build time by that program (its one argument is the folder)
#       before the fuzzer is built.
#   kest_add_benchmark(name SOURCES ... [LINK ...] [INCLUDES ...])
#       A Google Benchmark program, built only with KEST_BENCH; never a test.
#   kest_add_smoke(name SOURCES ... GOLDEN file [LINK ...] [INCLUDES ...] [LIBRARIES ...]
#                  [SNMP_PEERS])
#       A smoke program of the Windows build: in the mingw preset a Windows
#       executable run under Wine (cmake/wine-run.sh) as a test of the mingw
#       test preset, in the default preset the same sources over the layer.
#       Both runs must print the checked-in golden text exactly. LIBRARIES are
#       the package DLLs (and resource modules) it loads by name. With
#       SNMP_PEERS both runs happen in a private loopback-only network
#       namespace beside net-snmp's snmpd on 127.0.0.1:161 (configured by
#       testsupport/windows/smoke_snmpd.conf) and a stream of snmptrap traps to
#       127.0.0.1:162 (cmake/netns-run.sh).
#   kest_add_tool(name SOURCES ... [LINK ...] [INCLUDES ...])
#       A host tool of tools/ (model database compiler, pxldump, print host).
#   INCLUDES of programs are the extra folders their own sources include from;
#   relative folders are taken from the calling folder.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/KestDef.cmake)

set(KEST_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH KEST_ROOT)

if(KEST_MINGW_CHECK)
  # Windows DLLs need no position-independent code, and libgcc and libstdc++ go
  # inside each DLL: no driver folder holds their DLLs.
  set(KEST_MINGW_LINK_OPTIONS -static-libgcc -static-libstdc++)
  find_program(KEST_MINGW_OBJDUMP NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-objdump x86_64-w64-mingw32-objdump objdump)
  # Every DLL this processor gets: the mingw32 preset builds just these.
  add_custom_target(kest_dlls)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    # The smoke programs run under Wine, one throwaway prefix per test run:
    # the fixture's first test makes it, its last removes it (also after
    # failures).
    enable_testing()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KEST_ROOT}/cmake/wine-run.sh)
    set(KEST_WINEPREFIX_FILE ${CMAKE_BINARY_DIR}/wine-prefix.txt)
    add_test(NAME wine_prefix_create COMMAND ${KEST_ROOT}/cmake/wine-prefix.sh create ${KEST_WINEPREFIX_FILE})
    add_test(NAME wine_prefix_remove COMMAND ${KEST_ROOT}/cmake/wine-prefix.sh remove ${KEST_WINEPREFIX_FILE})
    set_tests_properties(wine_prefix_create PROPERTIES FIXTURES_SETUP wine_prefix LABELS wine TIMEOUT 300)
    set_tests_properties(wine_prefix_remove PROPERTIES FIXTURES_CLEANUP wine_prefix LABELS wine)
  endif()
  # Stand-ins for two driver-kit headers that winddi.h includes and Debian's
  # mingw-w64 lacks; searched after the real include folders.
  add_compile_options(-idirafter ${KEST_ROOT}/cmake/mingw-shims)
endif()

set(KEST_WARNINGS -Wall -Wextra -Werror)
# GCC 12's flow-based warnings misfire inside libstdc++ at -O2 and above (string
# concatenation read as an overlapping copy, GCC bug 105651; vector inserts read
# as overflows): in optimised builds they are shown but do not stop the build.
# The sanitizer build, where real overflows would show, keeps them as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KEST_WARNINGS
    $<$<NOT:$<CONFIG:Debug>>:-Wno-error=restrict>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overflow>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-error=stringop-overread>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds>
    $<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized>)
endif()
add_compile_definitions(UNICODE _UNICODE)

# Test programs keep their line tables (sanitizer reports, stepping) but not
# GCC's tracking of variable locations through optimised code: it was a third
# of the compile time of a test source, and the code made is the same. In the
# sanitizer build their own sources are not optimised at all (the code under
# test is, in its libraries): a test source compiles in two thirds of the time
# at -O0. (A precompiled header of GoogleTest, GoogleMock and the layer's
# headers saved no time: loading its 150 MB cost what parsing the headers did.)
set(KEST_TEST_DEBUG_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-fno-var-tracking> $<$<CONFIG:Debug>:-O0>)

if(KEST_SANITIZE AND NOT KEST_MINGW_CHECK)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
# Every library links completely (-z defs), so with clang each links the
# sanitizers' shared runtime, as GCC's libraries do; the programs find it
# where the compiler keeps it.
if(KEST_SANITIZE AND NOT KEST_MINGW_CHECK AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_dir ${runtime} DIRECTORY)
  add_link_options(-shared-libsan -Wl,-rpath,${runtime_dir})
endif()
# The fuzz build links every fuzz target as its own program against static
# archives of the code it fuzzes: lld does each of those links in a fraction
# of ld.bfd's time. (Not for the other builds: Debian's lld 14 cannot pack
# relative relocations in a form its glibc accepts.)
if(KEST_FUZZ)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KEST_LINKER_LLD)
  if(KEST_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
# Packed relative relocations: a sanitizer test program carries about 160,000
# of them, and the loader applying them was a quarter of each test's start.
if(NOT WIN32 AND NOT KEST_MINGW_CHECK AND NOT KEST_LINKER_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KEST_LINKER_PACKS_RELOCS)
  if(KEST_LINKER_PACKS_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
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

  # The entry point is no export (a .def names it only where the library
  # really exports it), but the layer's loader looks it up with dlsym: it stays
  # visible to the Linux loader whether or not the library has one.
  set(map "{\n  global:\n")
  set(visible ${names})
  if(NOT "DllMain" IN_LIST visible)
    list(APPEND visible DllMain)
  endif()
  foreach(n IN LISTS visible)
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

# The import list of a library: name.imports beside its name.def.
function(kest_import_list_of def_file out_var)
  get_filename_component(dir ${def_file} DIRECTORY)
  get_filename_component(stem ${def_file} NAME_WE)
  set(${out_var} ${dir}/${stem}.imports PARENT_SCOPE)
endfunction()

function(kest_add_library name)
  cmake_parse_arguments(ARG "TEST_ONLY;SHARED_OBJECTS" "DEF" "SOURCES;LINK;ARCH;INCLUDES" ${ARGN})
  if(NOT ARG_DEF)
    message(FATAL_ERROR "kest_add_library(${name}): every library lists its exports in a .def file")
  endif()
  if(NOT ARG_ARCH)
    set(ARG_ARCH x86_64)
  endif()
  get_filename_component(def ${ARG_DEF} ABSOLUTE)
  if(KEST_MINGW_CHECK)
    if(ARG_TEST_ONLY)
      return()
    endif()
    if(NOT CMAKE_SYSTEM_PROCESSOR IN_LIST ARG_ARCH)
      # A DLL made for other Windows processors only: the 64-bit build still
      # compiles its sources against the real headers; other builds keep the
      # target (its folder may add to it) but never compile it.
      add_library(${name} OBJECT ${ARG_SOURCES})
      if(NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
      kest_library_usage(${name})
      return()
    endif()
    # The .def among the sources is handed to the linker as the export table.
    add_library(${name} SHARED ${ARG_SOURCES} ${def})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} LINK_DEPENDS ${def})
    kest_library_usage(${name})
    target_link_options(${name} PRIVATE ${KEST_MINGW_LINK_OPTIONS})
    # The DLL must show every name and ordinal of its .def in its export table.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${name}> -DDEF=${def}
              -DOBJDUMP=${KEST_MINGW_OBJDUMP} -P ${KEST_ROOT}/cmake/CheckDllExports.cmake
      VERBATIM)
    # And import only what the list beside its .def allows.
    kest_import_list_of(${def} imports)
    if(NOT EXISTS ${imports})
      message(FATAL_ERROR "kest_add_library(${name}): ${imports} is missing: every DLL lists what it may import")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${imports})
    file(STRINGS ${imports} windows95 REGEX "^[ \t]*windows95[ \t]*(#.*)?$")
    if(windows95)
      # Windows 95 loads nothing that asks for a newer system in its header.
      target_link_options(${name} PRIVATE -Wl,--major-os-version,4,--minor-os-version,0
                                          -Wl,--major-subsystem-version,4,--minor-subsystem-version,0)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${imports})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${name}> -DLIST=${imports}
              -DOBJDUMP=${KEST_MINGW_OBJDUMP} -P ${KEST_ROOT}/cmake/CheckDllImports.cmake
      VERBATIM)
    add_dependencies(kest_dlls ${name})
    return()
  endif()
  if(KEST_FUZZ)
    # Fuzz targets link the code they fuzz as static archives, built only
    # when a fuzz target needs them.
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    kest_generate_def_outputs(${name} ${def} script note)
    if(ARG_SHARED_OBJECTS)
      add_library(${name}_objects OBJECT ${ARG_SOURCES})
      kest_library_usage(${name}_objects)
      add_library(${name} SHARED ${note} $<TARGET_OBJECTS:${name}_objects>)
    else()
      add_library(${name} SHARED ${ARG_SOURCES} ${note})
    endif()
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${script})
    target_link_options(${name} PRIVATE -Wl,--version-script=${script} -Wl,-z,defs)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "lib" OUTPUT_NAME ${name})
  kest_library_usage(${name})
endfunction()

# What every library target of the package compiles with and offers its
# callers (kest_add_library's ARG_INCLUDES and ARG_LINK, read from the caller).
macro(kest_library_usage target)
  target_compile_options(${target} PRIVATE ${KEST_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_INCLUDES)
    target_include_directories(${target} PUBLIC ${ARG_INCLUDES})
  endif()
  target_link_libraries(${target} PUBLIC platform ${ARG_LINK})
endmacro()

function(kest_add_static_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;INCLUDES" ${ARGN})
  if(KEST_FUZZ)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC platform ${ARG_LINK})
endfunction()

# The extra include folders of a program (ARG_INCLUDES of the calling helper),
# and in the sanitizer build the runtime options every program starts with.
macro(kest_program_includes target)
  if(ARG_INCLUDES)
    target_include_directories(${target} PRIVATE ${ARG_INCLUDES})
  endif()
  kest_sanitizer_defaults(${target})
endmacro()

macro(kest_sanitizer_defaults target)
  if(KEST_SANITIZE AND NOT KEST_MINGW_CHECK)
    target_sources(${target} PRIVATE ${KEST_ROOT}/cmake/sanitizer_defaults.c)
  endif()
endmacro()

# LABELS: further CTest labels beside the folder's (e.g. `soak`).
function(kest_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;INCLUDES;LABELS" ${ARGN})
  if(KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  kest_folder_label(label)
  add_executable(${name} ${ARG_SOURCES})
  # The programs of each label, for targets that build one area's tests.
  foreach(each IN ITEMS ${label} ${ARG_LABELS})
    set_property(GLOBAL APPEND PROPERTY KEST_TESTS_${each} ${name})
  endforeach()
  # Eight test sources compile as one: GoogleTest's and GoogleMock's headers
  # were most of each source's compile time. File-local names of a program's
  # test sources must therefore differ; helpers they share go in a header.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS} ${KEST_TEST_DEBUG_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  kest_program_includes(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
  # Further labels join the discovered tests once ctest has read them (a
  # list does not survive the discovery's PROPERTIES).
  if(ARG_LABELS)
    # A soak runs minutes where other tests run seconds: its cost makes ctest
    # start it first, not last with the other jobs already done and idle.
    set(cost "")
    if("soak" IN_LIST ARG_LABELS)
      set(cost " COST 1000")
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${script} "foreach(test IN LISTS ${name}_TESTS)\n  set_tests_properties(\${test} PROPERTIES LABELS \"${label};${ARG_LABELS}\"${cost})\nendforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# Each target's bounded run in the test command: long enough to walk its seeds
# (at most 1.7 s, start and exit included) and mutate around them, short
# enough that seventy-odd targets fit CI on two cores. Longer hunts run a
# target by hand without -max_total_time, or with -DKEST_FUZZ_SECONDS=n.
set(KEST_FUZZ_SECONDS 5 CACHE STRING "Seconds each libFuzzer target runs under ctest, unless it asks for its own")

function(kest_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS;SECONDS;SEED_PROGRAM" "SOURCES;LINK;INCLUDES" ${ARGN})
  if(NOT KEST_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS ${KEST_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  kest_program_includes(${name})
  if(ARG_SEED_PROGRAM)
    add_custom_target(${name}_seed_corpus
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_CORPUS}
      COMMAND ${ARG_SEED_PROGRAM} ${ARG_CORPUS}
      DEPENDS ${ARG_SEED_PROGRAM})
    add_dependencies(${name} ${name}_seed_corpus)
  endif()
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
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;INCLUDES" ${ARGN})
  if(NOT KEST_BENCH OR KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
  kest_program_includes(${name})
endfunction()

function(kest_add_smoke name)
  cmake_parse_arguments(ARG "SNMP_PEERS" "GOLDEN" "SOURCES;LINK;INCLUDES;LIBRARIES" ${ARGN})
  if(KEST_FUZZ OR (KEST_MINGW_CHECK AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64"))
    return()
  endif()
  get_filename_component(golden ${ARG_GOLDEN} ABSOLUTE)
  add_executable(${name} ${ARG_SOURCES})
  kest_folder_label(label)
  set_property(GLOBAL APPEND PROPERTY KEST_TESTS_${label} ${name})
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${KEST_ROOT}/testsupport/windows)
  target_link_libraries(${name} PRIVATE platform ${ARG_LINK})
  kest_sanitizer_defaults(${name})
  kest_program_includes(${name})
  if(ARG_LIBRARIES)
    add_dependencies(${name} ${ARG_LIBRARIES})
  endif()
  set(test_args -DPROGRAM=$<TARGET_FILE:${name}> -DGOLDEN=${golden}
                -DACTUAL=${CMAKE_CURRENT_BINARY_DIR}/${name}.actual.txt)
  set(peers_env "")
  if(ARG_SNMP_PEERS)
    set(peers_env "KEST_SMOKE_SNMPD=${KEST_ROOT}/testsupport/windows/smoke_snmpd.conf")
  endif()
  if(KEST_MINGW_CHECK)
    target_link_options(${name} PRIVATE ${KEST_MINGW_LINK_OPTIONS})
    # Wine finds the DLLs it loads by name along WINEPATH.
    set(path "")
    foreach(lib IN LISTS ARG_LIBRARIES)
      # A data file (a resource module) names its file; a DLL is its target's.
      set(data_file "")
      if(TARGET ${lib})
        get_target_property(data_file ${lib} KEST_FILE)
      endif()
      if(data_file)
        get_filename_component(data_dir ${data_file} DIRECTORY)
        list(APPEND path "Z:${data_dir}")
      else()
        list(APPEND path "Z:$<TARGET_FILE_DIR:${lib}>")
      endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${test_args} -DWINDOWS=ON
             -DLAUNCHER=${CMAKE_CROSSCOMPILING_EMULATOR} -P ${KEST_ROOT}/cmake/RunSmoke.cmake)
    set_tests_properties(${name} PROPERTIES LABELS wine FIXTURES_REQUIRED wine_prefix TIMEOUT 120
      ENVIRONMENT "KEST_WINEPREFIX_FILE=${KEST_WINEPREFIX_FILE};WINEPATH=$<JOIN:${path},\;>")
    if(ARG_SNMP_PEERS)
      # Alone, so that the wineserver (which makes the program's sockets)
      # starts in the program's namespace, beside the peers (wine-run.sh).
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${peers_env}")
      set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  else()
    target_compile_definitions(${name} PRIVATE KEST_SMOKE_LIBRARY_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
    target_compile_options(${name} PRIVATE ${KEST_TEST_DEBUG_OPTIONS})
    kest_folder_label(label)
    if(ARG_SNMP_PEERS)
      list(APPEND test_args -DLAUNCHER=${KEST_ROOT}/cmake/netns-run.sh)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${test_args} -P ${KEST_ROOT}/cmake/RunSmoke.cmake)
    set_tests_properties(${name} PROPERTIES LABELS ${label})
    if(ARG_SNMP_PEERS)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${peers_env}")
    endif()
  endif()
endfunction()

function(kest_add_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;INCLUDES" ${ARGN})
  if(KEST_MINGW_CHECK OR KEST_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KEST_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  kest_program_includes(${name})
endfunction()

# ---- Resources ---------------------------------------------------------------
#
#   kest_add_resource_module(name RC file.rc OUTPUT file.xrs [ARCH x86_64|i686] [DEPENDS ...]
#                            [INCLUDE dirs...] [DEFINES NAME...])
#       A resource-only PE module: windres compiles the script to a COFF object,
#       the mingw linker makes a DLL without entry point from it. The file lands
#       in the library folder, where the Win32 layer looks for the driver folder's
#       data files.
#   kest_embed_strings(target RC file.rc)
#       The STRINGTABLE of a driver's own script, for LoadStringW on the driver's
#       own module on Linux: the strings become an ELF note ("KEST", type "KSTR")
#       that the layer's loader reads. The mingw build compiles the script
#       itself and links it into the DLL's resource section.

find_program(KEST_WINDRES_x86_64 x86_64-w64-mingw32-windres)
find_program(KEST_PE_LD_x86_64 x86_64-w64-mingw32-ld)
find_program(KEST_WINDRES_i686 i686-w64-mingw32-windres)
find_program(KEST_PE_LD_i686 i686-w64-mingw32-ld)

function(kest_add_resource_module name)
  cmake_parse_arguments(ARG "" "RC;OUTPUT;ARCH" "DEPENDS;INCLUDE;DEFINES" ${ARGN})
  if(NOT ARG_ARCH)
    set(ARG_ARCH x86_64)
  endif()
  set(windres ${KEST_WINDRES_${ARG_ARCH}})
  set(ld ${KEST_PE_LD_${ARG_ARCH}})
  if(NOT windres OR NOT ld)
    message(FATAL_ERROR "kest_add_resource_module(${name}): ${ARG_ARCH}-w64-mingw32 windres and ld are needed "
                        "(Debian: binutils-mingw-w64-x86-64 / binutils-mingw-w64-i686)")
  endif()
  get_filename_component(rc ${ARG_RC} ABSOLUTE)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  if(CMAKE_LIBRARY_OUTPUT_DIRECTORY)
    set(out_dir ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  else()
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${name}_res.o)
  set(out ${out_dir}/${ARG_OUTPUT})
  set(extra_args "")
  foreach(dir ${ARG_INCLUDE})
    list(APPEND extra_args -I ${dir})
  endforeach()
  foreach(def ${ARG_DEFINES})
    list(APPEND extra_args -D ${def})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${windres} --input-format=rc --output-format=coff -I ${rc_dir} -I ${KEST_ROOT}/resources
            ${extra_args} -i ${rc} -o ${obj}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    # No link time in the header: the same sources make the same bytes.
    COMMAND ${ld} --dll -e 0 -s --no-insert-timestamp -o ${out} ${obj}
    DEPENDS ${rc} ${ARG_DEPENDS}
    IMPLICIT_DEPENDS C ${rc}
    COMMENT "Resource module ${ARG_OUTPUT} (${ARG_ARCH})"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
  set_target_properties(${name} PROPERTIES KEST_FILE ${out})
endfunction()

# Turns one STRINGTABLE line's text ("...", with "" for a quote and \n, \t, \\
# escapes) into a list of UTF-16 code units (ASCII only).
function(kest_rc_text_units text out_var)
  string(REPLACE "\"\"" "\"" text "${text}")
  set(units "")
  string(LENGTH "${text}" n)
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${text}" ${i} 1 c)
    if(c STREQUAL "\\")
      math(EXPR i "${i} + 1")
      string(SUBSTRING "${text}" ${i} 1 c)
      if(c STREQUAL "n")
        list(APPEND units 10)
      elseif(c STREQUAL "t")
        list(APPEND units 9)
      elseif(c STREQUAL "r")
        list(APPEND units 13)
      else()
        string(HEX "${c}" hex)
        math(EXPR code "0x${hex}")
        list(APPEND units ${code})
      endif()
    else()
      string(HEX "${c}" hex)
      string(LENGTH "${hex}" hexlen)
      if(NOT hexlen EQUAL 2)
        message(FATAL_ERROR "kest_embed_strings: only ASCII text is embedded (${text})")
      endif()
      math(EXPR code "0x${hex}")
      list(APPEND units ${code})
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  set(${out_var} "${units}" PARENT_SCOPE)
endfunction()

function(kest_embed_strings target)
  cmake_parse_arguments(ARG "" "RC" "" ${ARGN})
  get_filename_component(rc ${ARG_RC} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rc})
  if(KEST_MINGW_CHECK)
    # The Windows build links the script's resources into the DLL, where
    # LoadStringW on the library's own module finds them; a library not made
    # for this processor only has its script compiled.
    set(windres ${KEST_WINDRES_${CMAKE_SYSTEM_PROCESSOR}})
    if(windres)
      set(res ${CMAKE_CURRENT_BINARY_DIR}/${target}_strings_res.o)
      add_custom_command(OUTPUT ${res}
        COMMAND ${windres} --input-format=rc --output-format=coff -I ${KEST_ROOT}/resources -i ${rc} -o ${res}
        DEPENDS ${rc} VERBATIM)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        set_source_files_properties(${res} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
        target_sources(${target} PRIVATE ${res})
      else()
        add_custom_target(${target}_strings ALL DEPENDS ${res})
      endif()
    endif()
    return()
  endif()
  file(STRINGS ${rc} lines)
  set(in_table FALSE)
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*STRINGTABLE")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*(END|})[ \t]*$")
      set(in_table FALSE)
    elseif(in_table AND line MATCHES "^[ \t]*([0-9]+)[ \t]*,?[ \t]*\"(.*)\"[ \t]*$")
      set(id ${CMAKE_MATCH_1})
      kest_rc_text_units("${CMAKE_MATCH_2}" units)
      list(LENGTH units len)
      string(REPLACE ";" ", " unit_text "${units}")
      if(len GREATER 0)
        string(APPEND entries "\".short ${id}, ${len}, ${unit_text}\\n\"\n")
      else()
        string(APPEND entries "\".short ${id}, 0\\n\"\n")
      endif()
      list(APPEND ids ${id})
    endif()
  endforeach()
  list(LENGTH ids count)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${target}_strings.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Generated from ${rc}: the string table of ${target}.
__asm__(
\".pushsection .note.kest.strings,\\\"a\\\",%note\\n\"
\".balign 4\\n\"
\".long 5\\n\"
\".long .Lkest_str_end - .Lkest_str\\n\"
\".long 0x4B535452\\n\"
\".asciz \\\"KEST\\\"\\n\"
\".balign 4\\n\"
\".Lkest_str:\\n\"
\".long ${count}\\n\"
${entries}\".Lkest_str_end:\\n\"
\".balign 4\\n\"
\".popsection\\n\"
);
" @ONLY)
  target_sources(${target} PRIVATE ${src})
endfunction()

# kest_add_folder_order_test(label): a test, labelled label, that the folders
# of the calling area include each other's headers only in the order the
# README lists them (cmake/CheckFolderOrder.cmake).
function(kest_add_folder_order_test label)
  if(KEST_MINGW_CHECK)
    return()
  endif()
  add_test(NAME ${label}_folder_order
           COMMAND ${CMAKE_COMMAND} -DREADME=${KEST_ROOT}/README.md -DAREA_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                   -P ${KEST_ROOT}/cmake/CheckFolderOrder.cmake)
  set_tests_properties(${label}_folder_order PROPERTIES LABELS ${label})
endfunction()
