# cpack -G DEB: the package revovu with the library, its header and build files, the programs
# and the service; and revovu-qt with the dialogs' Qt backend, so that a server installs the
# component without Qt.
set(REVOVU_PACKAGE_MAINTAINER "revovu developers <revovu@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME revovu)
set(CPACK_PACKAGE_VENDOR revovu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${REVOVU_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SMS through GSM modems and phones on serial ports")
set(CPACK_PACKAGE_DESCRIPTION
    "revovu sends and receives SMS through GSM modems and mobile phones on serial ports, with
the AT commands of GSM 07.05/07.07 in PDU and text mode. It spools outgoing messages with
resend attempts, polls and receives incoming ones and keeps named send profiles.
.
The package holds the shared library with its C header, pkg-config file and CMake package;
the revovu command; revovu-sim, a simulated modem; and the revovu service (revovu daemon),
which owns the modems and serves its clients over D-Bus.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_REVOVU_PACKAGE_NAME revovu)
set(CPACK_DEBIAN_QT_PACKAGE_NAME revovu-qt)
set(CPACK_DEBIAN_QT_PACKAGE_DEPENDS "revovu (= ${PROJECT_VERSION}-1)")
set(CPACK_DEBIAN_QT_PACKAGE_SECTION comm)
set(CPACK_COMPONENT_QT_DESCRIPTION
    "Qt dialogs of revovu: the settings sheet, port wizard, SIM dialogs and tray icon
The component opens this library at its first dialog where a display exists; without it the
dialogs are answered on the terminal or not at all.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dbus)
set(CPACK_DEBIAN_REVOVU_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst
                                       ${CMAKE_CURRENT_SOURCE_DIR}/debian/prerm
                                       ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
