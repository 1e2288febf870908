# A game as a web page (the browser build, emscripten):
#
#   pairly_add_web_page(TARGET
#     [DATA_DIR DIR]          the game's program directory, packed into the page at /game
#     [DATA_FILES FILE...]    or single files packed into /game (either or both)
#     [TITLE TEXT]            the page's title (default: the target's name)
#     [HELP TEXT]             the line under the game that names its keys
#     [BUTTONS B=Label ...]   the game's buttons shown as touch controls beside the D-pad, each a
#                             button (A B X Y L R START SELECT) and what it does in the game
#     [ARGUMENTS ARG...]      the game's command line
#     [OUTPUT_DIR DIR])       where TARGET.html, .js, .wasm and .data are written (default: the
#                             target's binary folder)
#
# TARGET is an executable whose main calls runEngine (or runWebEngine, engine/web/WebEntry.h). The
# page is the engine's one shell (engine/web/shell.html): loading bar, plain errors, touch controls,
# gamepads, fullscreen, whole device pixels at any zoom. Every file of the page is static; any web
# server serves it (docs/WEB.md).
# In the source tree the shell is engine/web/shell.html; in the SDK it lies in web/ beside this file.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/web/shell.html")
  set(PAIRLY_WEB_SHELL "${CMAKE_CURRENT_LIST_DIR}/web/shell.html")
else()
  set(PAIRLY_WEB_SHELL "${CMAKE_CURRENT_LIST_DIR}/../engine/web/shell.html")
endif()
set(PAIRLY_WEB_WRITE_PAGE "${CMAKE_CURRENT_LIST_DIR}/web/WritePage.cmake")

function(pairly_add_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 web "" "DATA_DIR;TITLE;HELP;OUTPUT_DIR" "DATA_FILES;BUTTONS;ARGUMENTS")
  if(NOT web_TITLE)
    set(web_TITLE ${target})
  endif()
  if(NOT web_OUTPUT_DIR)
    set(web_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(preload "")
  if(web_DATA_DIR)
    list(APPEND preload "SHELL:--preload-file ${web_DATA_DIR}@/game")
    file(GLOB_RECURSE data_inputs ${web_DATA_DIR}/*)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data_inputs})
  endif()
  foreach(file IN LISTS web_DATA_FILES)
    get_filename_component(name ${file} NAME)
    list(APPEND preload "SHELL:--preload-file ${file}@/game/${name}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
  endforeach()
  if(NOT preload)
    # The program directory exists even for a game without files.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}-web-empty)
    file(MAKE_DIRECTORY ${empty})
    set(preload "SHELL:--preload-file ${empty}@/game")
  endif()
  # (SHELL: keeps CMake from merging the repeated --preload-file options into one.)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${web_OUTPUT_DIR})
  # ASYNCIFY lets the game's own loop give the page back to the browser while it waits for a frame.
  # The page fetches the program and its data itself (for its loading bar) and hands them over.
  target_link_options(${target} PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
                      -sINITIAL_MEMORY=67108864 -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js ${preload})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PAIRLY_WEB_SHELL})
  string(REPLACE ";" "\n" arguments "${web_ARGUMENTS}")
  string(REPLACE ";" "\n" buttons "${web_BUTTONS}")
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${target}-web-page.cmake)
  file(GENERATE OUTPUT ${settings} CONTENT "set(NAME [==[${target}]==])
set(TITLE [==[${web_TITLE}]==])
set(HELP [==[${web_HELP}]==])
set(BUTTONS [==[${buttons}]==])
set(ARGUMENTS [==[${arguments}]==])
set(SHELL [==[${PAIRLY_WEB_SHELL}]==])
set(OUTPUT_DIR [==[${web_OUTPUT_DIR}]==])
")
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -P
                     ${PAIRLY_WEB_WRITE_PAGE} VERBATIM)
endfunction()
