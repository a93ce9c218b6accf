# What `cmake --install` puts in place, and the Debian package CPack builds from it:
# the programs, the menu entry with its icon, the demo register, the README and the docs it links.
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
install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's maintainer, also the author of its changelog.
set(VKM_MAINTAINER "VKM service tool developers <vkm@example.com>")

# Installs `source` gzip-compressed as Debian keeps documentation (no name or time in the
# gzip header, so the package builds the same bytes every time).
function(vkm_install_gzipped source destination)
  get_filename_component(name "${source}" NAME)
  set(packed "${CMAKE_CURRENT_BINARY_DIR}/packed/${name}.gz")
  add_custom_command(OUTPUT "${packed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packed"
    COMMAND gzip -9 -n -c "${source}" > "${packed}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}")
  string(MAKE_C_IDENTIFIER "vkm_packed_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${packed}")
  install(FILES "${packed}" DESTINATION "${destination}")
endfunction()

# Debian's copyright file, the changelog and the manual pages.
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(packaging/debian/changelog.in changelog @ONLY)
vkm_install_gzipped("${CMAKE_CURRENT_BINARY_DIR}/changelog" ${CMAKE_INSTALL_DOCDIR})
foreach(program vkm vkm-cli vkm-dbf)
  if(TARGET ${program})
    vkm_install_gzipped("${CMAKE_CURRENT_SOURCE_DIR}/packaging/man/${program}.1" ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vkm)
set(CPACK_PACKAGE_CONTACT "${VKM_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the VKM data logger (Czech user interface)")
# The extended description in lines Debian's tools show unwrapped (under 80 characters with their leading space).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Reads the status of a VKM data logger over a serial port, downloads its"
  "memory, converts the readings with the constants of a measuring site and"
  "saves them as a dBASE table or an ODB text file; sets the logger up and"
  "calibrates it. Keeps every download in an archive and a site's history."
  "Includes vkm-cli for scripts and vkm-dbf, a tool for dBASE tables.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The runtime libraries the programs link (Qt 6 Core, Gui, Widgets, SerialPort and the C++
# runtime), as dpkg-shlibdeps finds them; Qt's own texts in Czech when available.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
