# Debian packages, built with `cpack` in the build folder (`cpack -G DEB`):
#   pairly             the game: /usr/bin/pairly, its program folder /usr/lib/pairly/, the desktop
#                      entry and icon
#   pairly-engine-dev  the SDK (cmake/EngineInstall.cmake): headers, libraries, tools, font, the
#                      CMake and pkg-config packages, the template and the documentation
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pairly)
set(CPACK_PACKAGE_VENDOR "Pairly")
set(CPACK_PACKAGE_CONTACT "Pairly developers <pairly@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game sdk)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME pairly)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION "Pairs-matching card game\n Turn two cards per attempt; a pair leaves the board. Clear all twelve pairs in\n as few attempts as you can. Played with the keyboard or a gamepad.")
# The libraries it links, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_SDK_PACKAGE_NAME pairly-engine-dev)
set(CPACK_DEBIAN_SDK_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_SDK_DESCRIPTION "Pairly game engine: SDK for game makers\n Headers (PairlyEngine.h), the static engine library, the packfile and objconvert\n tools, the CMake package PairlyEngine and the pkg-config module pairly-engine,\n a game template and the command reference.")
set(CPACK_DEBIAN_SDK_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SDK_PACKAGE_DEPENDS
    "g++ (>= 4:12), cmake, pkg-config, libsdl1.2-dev, libsdl-mixer1.2-dev, liblzo2-dev, libpng-dev, libx11-dev")

include(CPack)
