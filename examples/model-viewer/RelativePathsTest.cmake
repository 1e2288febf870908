# The viewer takes its files by names relative to where it was started, although its start-up
# changes to its own folder: a picture named relatively must end up on the model just as the same
# picture named by its absolute path does, and not be replaced by the checkerboard.
#   cmake -DVIEWER=model-viewer -DPICTURE_DIR=folder -DPICTURE=name -DWORK=scratch -P RelativePathsTest.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(run relative absolute none)
  if(run STREQUAL "relative")
    file(RELATIVE_PATH picture ${WORK} ${PICTURE_DIR}/${PICTURE})
    set(texture --texture ${picture})
  elseif(run STREQUAL "absolute")
    set(texture --texture ${PICTURE_DIR}/${PICTURE})
  else()
    set(texture "")
  endif()
  execute_process(COMMAND ${VIEWER} ${texture} --frames 2 --save ${run}.bmp WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/${run}.bmp)
    message(FATAL_ERROR "the viewer (${run} picture) ended with ${status} and no saved frame")
  endif()
  file(SHA256 ${WORK}/${run}.bmp hash_${run})
endforeach()
file(REMOVE_RECURSE ${WORK})
if(hash_absolute STREQUAL hash_none)
  message(FATAL_ERROR "the picture given by its absolute path does not change the frame")
endif()
if(NOT hash_relative STREQUAL hash_absolute)
  message(FATAL_ERROR "a picture named relative to the working folder is not the one on the model")
endif()
