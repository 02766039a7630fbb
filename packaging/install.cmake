# What `cmake --install` puts on the system, and the Debian package CPack makes of it.
# The test programs and benchmarks have no install rules, so neither lands in the package.
include(GNUInstallDirs)

install(TARGETS velnor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET velnor-camsim)
  install(TARGETS velnor-camsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velnor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velnor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon drawn at 48 pixels, for menus that do not scale SVG images.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velnor-48.png RENAME velnor.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velnor)
set(CPACK_PACKAGE_VENDOR "VELNOR team")
set(CPACK_PACKAGE_CONTACT "VELNOR team <velnor@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service and adjustment tool for the surveillance camera")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads and changes every setting the camera exposes over its RS-232 control port, backs up and \
restores its memories, and runs the factory's defect-pixel correction and test cycles. \
velnor-camsim serves a simulated camera on a pseudo-terminal for trying the tool without hardware.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps turns the libraries the programs link (Qt 6 Widgets, SerialPort, the C++ runtime)
# into the Debian packages that ship them, so apt pulls them in on install.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon is found through the hicolor theme's index.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hicolor-icon-theme)
include(CPack)
