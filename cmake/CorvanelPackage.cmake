# The Debian package: `cpack -G DEB` in a Release build (scripts/package) packs what
# `cmake --install` puts in place, with the dependencies dpkg-shlibdeps reads from the programs.
include(GNUInstallDirs)
set(CORVANEL_DEB_RELEASE 1)
set(CORVANEL_DEB_VERSION ${PROJECT_VERSION}-${CORVANEL_DEB_RELEASE})
set(doc ${CMAKE_INSTALL_DATADIR}/doc/corvanel)

# Debian keeps a package's copyright and changelog in its documentation folder, the changelog
# compressed without a time stamp so that two builds give the same bytes.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.Debian.in
    ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
    VERBATIM)
add_custom_target(corvanel_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright
    ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvanel developers")
set(CPACK_PACKAGE_CONTACT "Corvanel developers <dev@corvanel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modbus master for testing and commissioning")
set(CPACK_PACKAGE_DESCRIPTION
    "Corvanel sends Modbus requests to PLCs and other Modbus devices over
Modbus TCP (TLS too) or Modbus RTU and shows their answers decoded: a list
of requests run once or in a loop, bus scans, register transfers,
commissioning checks, a line monitor and register maps imported from
spreadsheets. corvanel-cli runs the same from scripts, and demo-device is
a Modbus slave to try it with.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVANEL_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws through a platform plugin, which no library links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
