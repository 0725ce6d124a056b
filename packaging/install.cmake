# Installing `plicora` with its desktop entry, icons and AppStream metadata, and the Debian
# package made from that installation (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(PLICORA_APP_ID app.plicora.windows)
set(PLICORA_RELEASE_DATE 2026-12-14)

install(TARGETS plicora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging_dir}/plicora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon theme looks the program's icon up by name in one folder per size.
file(GLOB icon_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/icons/plicora-*.png)
foreach(icon IN LISTS icon_files)
  string(REGEX REPLACE ".*plicora-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} RENAME plicora.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/plicora.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${PLICORA_APP_ID}.metainfo.xml)
configure_file(${packaging_dir}/${PLICORA_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plicora)
set(CPACK_PACKAGE_VENDOR Plicora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn a PDF into a print-ready imposed PDF")
set(CPACK_PACKAGE_DESCRIPTION
  "Plicora lays the pages of an existing PDF out on sheets for printing: saddle-stitch and quarter-fold booklets, n-up grids, page numbers and cropped margins, with a live preview of the sheet faces.")
set(CPACK_PACKAGE_CONTACT "Plicora maintainers <maintainers@plicora.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the program links come from dpkg-shlibdeps (dpkg-dev); the rest is run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
include(CPack)

# The package, built from this build and read back: its files, then the desktop entry and the
# AppStream metadata as the desktop's own validators see them.
add_test(NAME package_contents
  COMMAND bash ${packaging_dir}/check-package.sh ${CMAKE_BINARY_DIR} ${PLICORA_APP_ID})
set_tests_properties(package_contents PROPERTIES
  LABELS "package;nosan" TIMEOUT 600 RUN_SERIAL TRUE)
