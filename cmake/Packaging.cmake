# What `cmake --install` puts in place, and the Debian package CPack builds from it:
# the programs, the menu entry with its icon, the demo register and the README.
include(GNUInstallDirs)

install(TARGETS vkm vkm-dbf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vkm-cli)
  install(TARGETS vkm-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES packaging/vkm.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/vkm.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Offered to each user the first time the installed program starts (bin/../share/vkm).
install(FILES demo/VKM.DBF DESTINATION ${CMAKE_INSTALL_DATADIR}/vkm)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's maintainer, also the author of its changelog.
set(VKM_MAINTAINER "VKM service tool developers <vkm@example.com>")
# Debian's copyright file and the changelog, compressed as Debian keeps it (no name or time
# in the gzip header, so the package builds the same bytes every time).
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(packaging/debian/changelog.in changelog @ONLY)
add_custom_command(OUTPUT changelog.gz
  COMMAND gzip -9 -n -c changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(vkm_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vkm)
set(CPACK_PACKAGE_CONTACT "${VKM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the VKM data logger (Czech user interface)")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the status of a VKM data logger over a serial port, downloads its memory, converts the readings with the constants of a measuring site and saves them as a dBASE table or an ODB text file; sets the logger up and calibrates it. Includes vkm-dbf, a tool for dBASE tables.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The runtime libraries the programs link (Qt 6 Core, Gui, Widgets, SerialPort and the C++
# runtime), as dpkg-shlibdeps finds them; Qt's own texts in Czech when available.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
