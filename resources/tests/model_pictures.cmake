# The model database's pictures in its source are the ones its description
# draws: picturegen's data records, made again in a scratch folder, must
# stand in the model source as they are.
#   cmake -DPICTUREGEN=<picturegen> -DSOURCE=<resources folder> -DWORK=<scratch folder> -P model_pictures.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PICTUREGEN} --ids ${SOURCE}/models/model_pictures.h --out ${WORK}
                        --ddds ${WORK}/records.ddds ${SOURCE}/models/zq_m5530_pcl6.pictures
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "picturegen failed (${result}):\n${errors}")
endif()
file(READ ${WORK}/records.ddds records)
file(READ ${SOURCE}/models/zq_m5530_pcl6.ddds model)
string(FIND "${model}" "${records}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the data records of zq_m5530_pcl6.ddds are not those zq_m5530_pcl6.pictures draws: "
                      "paste the output of picturegen --ddds into the model source")
endif()
