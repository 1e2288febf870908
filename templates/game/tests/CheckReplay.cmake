# Plays tests/hit-once.replay headless and checks the dumped 60th frame: the background colour,
# and the hit bar that one press of B draws (cmake -DGAME=... -DSCRIPT=... -DDUMPS=... -P this).
file(REMOVE_RECURSE ${DUMPS})
file(MAKE_DIRECTORY ${DUMPS})
execute_process(COMMAND ${GAME} --headless --replay ${SCRIPT} --seed 1 --max-frames 60 --dump-dir ${DUMPS}
                        --dump-every 60
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bounce ended with ${status}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "Init OK" OR NOT out MATCHES "end program")
  message(FATAL_ERROR "bounce did not start and end normally:\n${out}")
endif()

set(frame ${DUMPS}/frame-000060.bmp)
if(NOT EXISTS ${frame})
  message(FATAL_ERROR "no frame dumped: ${frame}")
endif()
file(SIZE ${frame} size)
if(NOT size EQUAL 230454)  # 54 header bytes + 320 x 240 x 3
  message(FATAL_ERROR "${frame} is ${size} bytes, not a 320 x 240 24-bit BMP")
endif()

# The pixel at (x, y) as "bbggrr" (rows are stored bottom-up, 960 bytes each).
function(pixel_at x y result)
  math(EXPR offset "54 + (239 - ${y}) * 960 + ${x} * 3")
  file(READ ${frame} bytes OFFSET ${offset} LIMIT 3 HEX)
  set(${result} ${bytes} PARENT_SCOPE)
endfunction()
pixel_at(300 120 background)
pixel_at(105 230 bar)
if(NOT background STREQUAL "402010")
  message(FATAL_ERROR "background pixel is ${background}, expected navy 402010")
endif()
if(NOT bar STREQUAL "00c800")
  message(FATAL_ERROR "hit bar pixel is ${bar}, expected green 00c800: the press of B was not seen")
endif()
message(STATUS "replay ok: ${frame}")
