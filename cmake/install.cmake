# `cmake --install` and the Debian package: the two programs, the user guide, the man page, the
# desktop entry and the icon, in the places GNUInstallDirs and the freedesktop rules name.
install(TARGETS velk velk-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VELK_DOC)
  install(FILES ${VELK_HELP_PDF} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${VELK_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
          RENAME velk.png)
endif()
install(FILES ${VELK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/velk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/velk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "similarity, clustering and diversity of dominant-marker data (AFLP, RAPD, ISSR)")
set(CPACK_PACKAGE_DESCRIPTION
    "VELK loads band scores of individuals by loci, cleans them, computes similarities that take\
 missing data into account, clusters them into UPGMA trees with consensus and R-support, compares\
 the diversity of groups with Shannon's index and exports the data for other programs. velk-batch\
 runs the same commands from a script.")
set(CPACK_PACKAGE_CONTACT "VELK developers <velk@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The dependencies are the Debian packages of the libraries the programs link: Qt 6 (its desktop
# platform plugins come with libqt6gui6) and the C and C++ runtime, with the versions
# dpkg-shlibdeps finds. Without dpkg-shlibdeps, the Qt packages are named by hand.
find_program(VELK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6svg6 (>= 6.4)")
endif()
include(CPack)
