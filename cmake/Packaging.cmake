# Debian packages, built by scripts/package (a Release tree of its own, then `cpack -G DEB`):
#   pairly             the game: /usr/games/pairly, its program folder /usr/lib/pairly/, the desktop
#                      entry and icon, the manual page pairly(6)
#   pairly-engine-dev  the SDK (cmake/EngineInstall.cmake): headers, libraries, tools, font, the
#                      CMake and pkg-config packages, the template and the documentation, the
#                      manual pages packfile(1) and objconvert(1)
# Each carries /usr/share/doc/NAME/copyright and changelog.gz (packaging/). The maintainer is the
# one who builds them: PAIRLY_MAINTAINER, which scripts/package fills in.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pairly)
set(CPACK_PACKAGE_VENDOR "Pairly")
set(PAIRLY_MAINTAINER "" CACHE STRING "The packages' Maintainer field, \"Name <address>\" (scripts/package sets it)")
if(PAIRLY_MAINTAINER)
  set(CPACK_PACKAGE_CONTACT "${PAIRLY_MAINTAINER}")
else()
  # Only a build that packages nothing for others gets here: scripts/package always names one.
  set(CPACK_PACKAGE_CONTACT "unnamed builder <nobody@localhost>")
endif()
# Installed binaries are stripped (static libraries of their debugging sections, see below).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game sdk)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME pairly)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "pairs-matching card game\nTurn two cards per attempt; a pair leaves the board. Clear all twelve pairs in\nas few attempts as you can. Played with the keyboard or a gamepad.")
# The libraries it links, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_SDK_PACKAGE_NAME pairly-engine-dev)
set(CPACK_DEBIAN_SDK_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_SDK_DESCRIPTION "Pairly game engine - SDK for game makers\nHeaders (PairlyEngine.h), the engine as one static library, the tools\npackfile and objconvert, the CMake package PairlyEngine, the pkg-config\nmodule pairly-engine, a game template and the command reference.")
set(CPACK_DEBIAN_SDK_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SDK_PACKAGE_DEPENDS
    "g++ (>= 4:12), cmake, pkg-config, libsdl1.2-dev, libsdl-mixer1.2-dev, liblzo2-dev, libpng-dev, libx11-dev, libwebsockets-dev")

# The copyright file, the changelog (compressed as Debian wants: gzip -9n) and the manual pages.
set(PAIRLY_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
function(pairly_install_gzipped source destination component)
  get_filename_component(name ${source} NAME)
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}\")
                execute_process(COMMAND gzip -9nc ${source}
                                OUTPUT_FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}.gz\"
                                COMMAND_ERROR_IS_FATAL ANY)"
          COMPONENT ${component})
endfunction()
foreach(package_component IN ITEMS game sdk)
  set(package_name pairly)
  if(package_component STREQUAL "sdk")
    set(package_name pairly-engine-dev)
  endif()
  install(FILES ${PAIRLY_PACKAGING_DIR}/copyright DESTINATION share/doc/${package_name} COMPONENT ${package_component})
  # A native package: its changelog is changelog.gz.
  configure_file(${PAIRLY_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/${package_name}/changelog @ONLY)
  pairly_install_gzipped(${CMAKE_BINARY_DIR}/packaging/${package_name}/changelog share/doc/${package_name}
                         ${package_component})
endforeach()
pairly_install_gzipped(${PAIRLY_PACKAGING_DIR}/man/pairly.6 share/man/man6 game)
pairly_install_gzipped(${PAIRLY_PACKAGING_DIR}/man/packfile.1 share/man/man1 sdk)
pairly_install_gzipped(${PAIRLY_PACKAGING_DIR}/man/objconvert.1 share/man/man1 sdk)
# The engine's archives lose their debugging sections in a stripped install, as the programs do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
                file(GLOB archives \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libpairly-engine.a\")
                foreach(archive IN LISTS archives)
                  execute_process(COMMAND ${CMAKE_STRIP} --strip-debug --enable-deterministic-archives \${archive}
                                  COMMAND_ERROR_IS_FATAL ANY)
                endforeach()
              endif()"
        COMPONENT sdk)

include(CPack)
