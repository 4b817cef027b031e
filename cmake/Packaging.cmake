# The Debian package: `cpack` in the build folder (./run package) gives
# vemo_<version>_<arch>.deb with everything the install rules put in place.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vemo Cash")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vemo Cash: back-office station for a shop's cash registers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vemo Cash maintainers <maintainers@vemo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Under the summary line; CPack indents the lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "One Linux PC wired by serial ports to up to eight electronic cash registers:
the station shows the receipt lines the registers print, reads their
programming into a configuration image that the operator saves and loads,
and programs registers from it. vemo-serve.service runs the on-line sale
unattended (installed disabled).

The package holds the station's window (VemoMngr), its command line (vemo),
a register emulator for trying it (ecrsim), and the serial link library
libVemoInterf with its header and pkg-config file.")
# The Qt and C++ runtime libraries it links, as dpkg-shlibdeps finds them
# (libsystemd0 among them, for vemo serve's readiness and watchdog).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# vemo-serve.service: postinst makes its system user (adduser), prerm stops
# it on removal; the unit is shipped disabled.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
  ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
  ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
