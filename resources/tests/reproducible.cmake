# kestres.xrs made again from its sources in a scratch folder, as the build
# makes it, and compared with the build's file byte for byte:
#   cmake -DPICTUREGEN=<picturegen> -DWINDRES=<windres> -DLD=<ld> -DSOURCE=<resources folder>
#         -DBUILT=<kestres.xrs of the build> -DWORK=<scratch folder> -P reproducible.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pictures)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${errors}")
  endif()
endfunction()
run(${PICTUREGEN} --ids ${SOURCE}/resource_ids.h --out ${WORK}/pictures --rc ${WORK}/kestres_pictures.rc
    ${SOURCE}/pictures/kestres.pictures)
run(${WINDRES} --input-format=rc --output-format=coff -I ${SOURCE} -I ${SOURCE} -I ${WORK} -D KEST_PICTURES
    -i ${SOURCE}/kestres.rc -o ${WORK}/kestres_res.o)
run(${LD} --dll -e 0 -s --no-insert-timestamp -o ${WORK}/kestres.xrs ${WORK}/kestres_res.o)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${WORK}/kestres.xrs RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "kestres.xrs made again from the same sources differs from ${BUILT}")
endif()
