# The SDK: `cmake --install build --prefix P` lays out what a game maker builds against.
#
#   P/include/PairlyEngine/   PairlyEngine.h (every command) and the engine's headers by folder
#   P/lib/                    libpairly-engine.a: every layer of the engine in one archive
#   P/lib/cmake/PairlyEngine/ the CMake package: find_package(PairlyEngine), PairlyEngine::Engine
#   P/lib/pkgconfig/          pairly-engine.pc
#   P/share/PairlyEngine/     smalfont.bmp, the readable font a program finds beside itself
#   P/bin/                    packfile, objconvert
#
# The game itself installs under the component "game" (game/CMakeLists.txt); everything here is
# the component "sdk", so each package takes only its own files.
#
# A web build's SDK (TARGET_PLATFORM=web, installed from build-web/page) holds the same headers and
# the engine's libraries compiled with emcc, beside zlib, libpng and LZO compiled alike, and the
# page function (pairly_add_web_page, cmake/PairlyWeb.cmake) with the page's shell; no tools.
include(GNUInstallDirs)

set(ENGINE_SDK_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/PairlyEngine)
# Headers of the engine's folders, the platform's own realisation (host/ or console/) included.
foreach(subsystem IN LISTS ENGINE_SUBSYSTEMS)
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${subsystem})
    install(DIRECTORY ${subsystem}/ DESTINATION ${ENGINE_SDK_INCLUDE_DIR}/${subsystem} COMPONENT sdk
            FILES_MATCHING PATTERN "*.h" PATTERN "console" EXCLUDE PATTERN "host" EXCLUDE)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${subsystem}/${TARGET_PLATFORM})
      install(DIRECTORY ${subsystem}/${TARGET_PLATFORM}/ DESTINATION ${ENGINE_SDK_INCLUDE_DIR}/${subsystem}/${TARGET_PLATFORM}
              COMPONENT sdk FILES_MATCHING PATTERN "*.h")
    endif()
  endif()
endforeach()
install(FILES PairlyEngine.h DESTINATION ${ENGINE_SDK_INCLUDE_DIR} COMPONENT sdk)

# The engine's libraries: every static library of ours that `engine` links, however its layers are
# split, in link order (a library before the ones it uses).
function(engine_sdk_visit target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  get_target_property(type ${target} TYPE)
  get_property(seen GLOBAL PROPERTY ENGINE_SDK_SEEN)
  if(imported OR ${target} IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ENGINE_SDK_SEEN ${target})
  if(type STREQUAL "STATIC_LIBRARY")
    get_target_property(dependencies ${target} LINK_LIBRARIES)
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(dependencies ${target} INTERFACE_LINK_LIBRARIES)
  else()
    return()
  endif()
  foreach(dependency IN LISTS dependencies)
    engine_sdk_visit(${dependency})
  endforeach()
  if(type STREQUAL "STATIC_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY ENGINE_SDK_POSTORDER ${target})
  endif()
endfunction()
engine_sdk_visit(engine)
get_property(ENGINE_SDK_LIBRARIES GLOBAL PROPERTY ENGINE_SDK_POSTORDER)
list(REVERSE ENGINE_SDK_LIBRARIES)
# They are installed as one archive, libpairly-engine.a, merged by ar's script mode: a game links
# that one library whatever the layers are.
set(ENGINE_SDK_ARCHIVE ${CMAKE_BINARY_DIR}/sdk/libpairly-engine.a)
set(engine_sdk_mri "CREATE ${ENGINE_SDK_ARCHIVE}\n")
foreach(library IN LISTS ENGINE_SDK_LIBRARIES)
  string(APPEND engine_sdk_mri "ADDLIB $<TARGET_FILE:${library}>\n")
endforeach()
string(APPEND engine_sdk_mri "SAVE\nEND\n")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/sdk/libpairly-engine.mri CONTENT "${engine_sdk_mri}")
add_custom_command(OUTPUT ${ENGINE_SDK_ARCHIVE}
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${ENGINE_SDK_ARCHIVE}
                   COMMAND ${CMAKE_AR} -M < ${CMAKE_BINARY_DIR}/sdk/libpairly-engine.mri
                   DEPENDS ${ENGINE_SDK_LIBRARIES} ${CMAKE_BINARY_DIR}/sdk/libpairly-engine.mri
                   COMMENT "Merging the engine's layers into libpairly-engine.a" VERBATIM)
add_custom_target(engine_sdk_archive ALL DEPENDS ${ENGINE_SDK_ARCHIVE})
install(FILES ${ENGINE_SDK_ARCHIVE} DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk)
set(ENGINE_SDK_LIBRARY_NAMES pairly-engine)

# Every build: the page function and its shell, for a game's web build (docs/web.md).
install(FILES cmake/PairlyWeb.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/PairlyEngine COMPONENT sdk)
install(FILES cmake/web/WritePage.cmake engine/web/shell.html DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/PairlyEngine/web
        COMPONENT sdk)
if(TARGET_PLATFORM STREQUAL "web")
  install(FILES ${WEB_PROGRAM_DIR}/smalfont.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/PairlyEngine COMPONENT sdk)
  foreach(dependency z png lzo2)
    install(FILES ${WEB_DEPENDENCIES}/lib/lib${dependency}.a DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdk)
  endforeach()
  set(ENGINE_SDK_LIBRARY_NAMES_SPACED "")
  string(REPLACE ";" " " ENGINE_SDK_LIBRARY_NAMES_SPACED "${ENGINE_SDK_LIBRARY_NAMES}")
  configure_file(cmake/sdk/PairlyEngineConfig-web.cmake.in ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfig.cmake @ONLY)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfig.cmake ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfigVersion.cmake
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/PairlyEngine COMPONENT sdk)
  install(DIRECTORY templates/game/ DESTINATION ${CMAKE_INSTALL_DATADIR}/PairlyEngine/template COMPONENT sdk)
  install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pairly-engine-dev COMPONENT sdk)
  return()
endif()
install(FILES ${PAIRLY_PROGRAM_DIR}/smalfont.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/PairlyEngine COMPONENT sdk)
install(TARGETS packfile objconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sdk)
# A game to start from, and the reference.
install(DIRECTORY templates/game/ DESTINATION ${CMAKE_INSTALL_DATADIR}/PairlyEngine/template COMPONENT sdk)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pairly-engine-dev COMPONENT sdk)

# What the engine's libraries link, as pkg-config modules (3D needs nothing outside: the engine has
# its own rasterizer).
set(ENGINE_SDK_PKG_REQUIRES "sdl SDL_mixer lzo2 x11 libwebsockets")
# The package files: the link line and include path as the installed prefix sees them.
string(REPLACE ";" " " ENGINE_SDK_LIBRARY_NAMES_SPACED "${ENGINE_SDK_LIBRARY_NAMES}")
list(TRANSFORM ENGINE_SDK_LIBRARY_NAMES PREPEND "-l" OUTPUT_VARIABLE ENGINE_SDK_LINK_FLAGS)
string(REPLACE ";" " " ENGINE_SDK_LINK_FLAGS "${ENGINE_SDK_LINK_FLAGS}")
# The way up from the package files to the prefix, however deep the library folder is (lib/, or
# lib/x86_64-linux-gnu/ when installed under /usr on Debian).
file(RELATIVE_PATH ENGINE_SDK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
file(RELATIVE_PATH ENGINE_SDK_CMAKE_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/cmake/PairlyEngine /prefix)
configure_file(cmake/sdk/PairlyEngineConfig.cmake.in ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfig.cmake @ONLY)
configure_file(cmake/sdk/pairly-engine.pc.in ${CMAKE_BINARY_DIR}/sdk/pairly-engine.pc @ONLY)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfigVersion.cmake VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfig.cmake ${CMAKE_BINARY_DIR}/sdk/PairlyEngineConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/PairlyEngine COMPONENT sdk)
install(FILES ${CMAKE_BINARY_DIR}/sdk/pairly-engine.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT sdk)
