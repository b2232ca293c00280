# The checked-in glyph-set source against what the generator makes now:
#   cmake -DGENERATOR=<make_glyph_set> -DSOURCE=<checked-in .rc> -DMADE=<new .rc> -P glyph_set_source.cmake
execute_process(COMMAND ${GENERATOR} ${MADE} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_glyph_set failed: ${made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE} ${MADE} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${SOURCE} no longer matches the code page 932 glyph set; make it again with make_glyph_set ${SOURCE}")
endif()
