# The sound demo run as a user runs it, with SDL's silent audio driver and a temporary folder of
# the test's own (TMPDIR), which must be empty again at the end: the demo removes its sound files.
#   cmake -DDEMO=sound-demo -DWORK=scratch -DMODE=picture|session -P SoundDemoTest.cmake
#   picture: the window drawn off screen while a sample and the music play, through start-up and
#            the end sequence, saved as a 320 x 240 24-bit BMP (54 + 960 x 240 bytes);
#   session: the terminal's keys from a pipe: two samples and the music play, and it says so.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
set(ENV{TMPDIR} ${WORK}/tmp)
set(ENV{SDL_AUDIODRIVER} dummy)
if(MODE STREQUAL "picture")
  execute_process(COMMAND ${DEMO} --headless --shot ${WORK}/shot.bmp WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE status OUTPUT_QUIET)
  file(SIZE ${WORK}/shot.bmp size)
  if(NOT status EQUAL 0 OR NOT size EQUAL 230454)
    message(FATAL_ERROR "the demo ended with ${status}; its picture has ${size} bytes, not 230454")
  endif()
else()
  file(WRITE ${WORK}/keys.txt "1m2pq")
  execute_process(COMMAND ${DEMO} INPUT_FILE ${WORK}/keys.txt WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "sample 1: handle [0-9]+.*music on.*sample 2: handle [0-9]+.*2 sample\\(s\\) playing")
    message(FATAL_ERROR "the session ended with ${status} and said:\n${output}")
  endif()
endif()
file(GLOB left ${WORK}/tmp/*)
file(REMOVE_RECURSE ${WORK})
if(left)
  message(FATAL_ERROR "the demo left its files behind: ${left}")
endif()
