# The Debian package, built by CPack's DEB generator from the install rules (`make package`): one
# description of what is installed serves `make install`, `make uninstall` and the package.

set(ORLET_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orlet)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${ORLET_DOC_DIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
    @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(OrletChangelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${ORLET_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orlet authors <orlet@brambleowl.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "notch-shaped companion at the top of the screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orlet draws a notch at the top middle of the screen. Moving the pointer onto
it opens a panel with what is playing, the system's load, a shelf for files
and the clipboard, the next meetings and a focus timer, the weather, and the
progress of coding agents and long shell commands.

The orlet command connects Claude Code, Codex, Cursor, Gemini CLI and zsh.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Libraries from dpkg-shlibdeps; then what Orlet starts or loads by name, which it cannot see:
# paplay and the sound it plays, xdg-open, the QML modules and the SVG plug-in of the tray icon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pulseaudio-utils, sound-theme-freedesktop, xdg-utils, \
qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, libqt6svg6")
# What Orlet talks to when it is there: the battery through UPower, the location through
# GeoClue and Qt's plug-in for it; Qt's Wayland platform for its windows where XWayland is off.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "upower, geoclue-2.0, libqt6positioning6-plugins, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Only Orlet's own files: nothing from the test and benchmark trees has install rules.
include(CPack)
