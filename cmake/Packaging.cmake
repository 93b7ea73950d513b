# Installation and the two Debian packages: morvatek (the client) and morvatek-server.
# `cmake --build build --target package` writes both .deb files into build/;
# scripts/package-check.sh builds, installs, tries and removes them.
include(GNUInstallDirs)

install(TARGETS morvatek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvatek.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvatek.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT client)

install(TARGETS morvatek-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvatek-server.service
  DESTINATION /lib/systemd/system COMPONENT server)
# Absolute: the unit and the configuration belong where Debian 12 looks, whatever the prefix.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/morvatek-server.conf DESTINATION /etc/morvatek COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Morvatek")
set(CPACK_PACKAGE_CONTACT "Morvatek <destek@morvatek.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME morvatek)
set(CPACK_COMPONENT_CLIENT_DESCRIPTION
  "Morvatek Online Sipariş client\n The desktop program of the dealer's ordering service: stock search, basket, orders.")
# Plugins are loaded at run time, so shlibdeps cannot see them: the window system and pictures.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME morvatek-server)
set(CPACK_COMPONENT_SERVER_DESCRIPTION
  "Morvatek Online Sipariş application server\n The reference server of the ordering service, over an SQLite database.")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/conffiles ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/prerm
  ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
