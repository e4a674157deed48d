# What `cmake --install` puts in place, and the Debian package made of exactly
# that (`cpack`, see ./package): the three programs, their manual pages, the
# desktop entry, the AppStream metadata, the icons, and the copyright and
# changelog files Debian asks for. Included at the end of CMakeLists.txt.
include(GNUInstallDirs)

# The version is the project's (CMakeLists.txt); this is the day it was made.
set(HSV_RELEASE_DATE "2026-12-15")
# AppStream wants a reverse-DNS id; the desktop entry and icon keep the command's name.
set(HSV_APPSTREAM_ID "org.example.hsv_viewer")
set(HSV_MAINTAINER "hsv-viewer developers <hsv-viewer@example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_out ${CMAKE_BINARY_DIR}/packaging)
set(_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/hsv-viewer)

# Files that carry the version or the date, made from their templates.
execute_process(COMMAND date -u -R -d "${HSV_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE HSV_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${_pkg}/hsv-viewer.1.in ${_out}/hsv-viewer.1 @ONLY)
configure_file(${_pkg}/hsv-snapshot.1.in ${_out}/hsv-snapshot.1 @ONLY)
configure_file(${_pkg}/hsv-range.1.in ${_out}/hsv-range.1 @ONLY)
configure_file(${_pkg}/changelog.in ${_out}/changelog @ONLY)
configure_file(${_pkg}/hsv-viewer.metainfo.xml.in ${_out}/${HSV_APPSTREAM_ID}.metainfo.xml @ONLY)

# Manual pages and the changelog are installed compressed, as Debian wants them.
find_program(HSV_GZIP gzip REQUIRED)
set(_gz)
foreach(f hsv-viewer.1 hsv-snapshot.1 hsv-range.1 changelog)
  add_custom_command(OUTPUT ${_out}/${f}.gz
    COMMAND ${HSV_GZIP} -9nkf ${_out}/${f}
    DEPENDS ${_out}/${f} VERBATIM)
  list(APPEND _gz ${_out}/${f}.gz)
endforeach()
add_custom_target(hsv-install-files ALL DEPENDS ${_gz})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS hsv-viewer hsv-snapshot hsv-range RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_out}/hsv-viewer.1.gz ${_out}/hsv-snapshot.1.gz ${_out}/hsv-range.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pkg}/hsv-viewer.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${_out}/${HSV_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${_pkg}/icons/${size}x${size}/hsv-viewer.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${_pkg}/copyright ${_out}/changelog.gz DESTINATION ${_doc})

# The Debian package. dpkg-shlibdeps finds the libraries the programs link
# and writes Depends with the versions they need.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hsv-viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive viewer of the HSV colour model")
set(CPACK_PACKAGE_DESCRIPTION
"hsv-viewer draws the HSV (hue, saturation, value) colour solid in a window,
the hexcone or the hexagonal prism, with every point painted in its own
colour. The arrow keys turn and tilt it; single keys switch between surface
and wireframe, hexcone and prism, the solid and a tree of six constant-hue
leaves, show the axes and switch a gamma correction on and off.

hsv-snapshot writes any view to a PNG picture without a display.
hsv-range checks a colour threshold on a picture: the share of its pixels
in a range and the binary mask, the range's bounds for OpenCV's inRange,
and a range fitted to pixels picked on the picture.")
set(CPACK_PACKAGE_CONTACT "${HSV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HSV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
