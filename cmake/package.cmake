# The desktop package (scripts/package): `cpack -G DEB` on the default build. The binary goes to
# /usr/games and the content to /usr/share/games/holdout/content, where the binary looks for it
# relative to itself (app/runner.cpp); a desktop entry and the icon go where launchers find them.
if(EMSCRIPTEN)
  return()
endif()
include(GNUInstallDirs)
install(TARGETS holdout RUNTIME DESTINATION games)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION share/games/holdout/content)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/holdout.desktop DESTINATION share/applications)

# The icon, the page's own (app/web, drawn by tools/make_icons.py), at its two sizes.
foreach(size 192 512)
  install(FILES ${CMAKE_SOURCE_DIR}/app/web/icon-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME holdout.png)
endforeach()

set(CPACK_PACKAGE_NAME holdout)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Holdout developers <holdout@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "zombie-survival action game")
set(CPACK_PACKAGE_DESCRIPTION "A single-player zombie-survival action game: from a small 3D hub with meta-progression screens the player starts a timed survival run against a growing horde.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The shared libraries the binary links, found by dpkg-shlibdeps; the fonts are read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
