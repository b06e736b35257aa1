# Installed layout, desktop integration files and the Debian package (make package).
# Included at the end of the host's CMakeLists.txt, after the quillnest target exists.

set(QN_PACKAGING_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(QN_PACKAGING_OUT "${CMAKE_CURRENT_BINARY_DIR}/packaging")
# Bump together with the project version.
set(QN_RELEASE_DATE "2026-12-15")
set(QN_PACKAGE_MAINTAINER "Quillnest <${QN_ADMIN_MAIL}>" CACHE STRING "Maintainer field of the Debian package")

set(QN_DESKTOP_FILE "${QN_PACKAGING_OUT}/${QN_APP_ID}.desktop")
set(QN_METAINFO_FILE "${QN_PACKAGING_OUT}/${QN_APP_ID}.metainfo.xml")
configure_file("${QN_PACKAGING_DIR}/app.desktop.in" "${QN_DESKTOP_FILE}" @ONLY)
configure_file("${QN_PACKAGING_DIR}/app.metainfo.xml.in" "${QN_METAINFO_FILE}" @ONLY)

install(TARGETS quillnest RUNTIME DESTINATION bin)
# The host finds these through <exe_dir>/../lib/quillnest.
install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/icons/tray-frames/"
        DESTINATION lib/quillnest/icons/tray-frames
        FILES_MATCHING PATTERN "f[0-7].png")
install(FILES "${QN_DESKTOP_FILE}" DESTINATION share/applications)
install(FILES "${QN_METAINFO_FILE}" DESTINATION share/metainfo)
foreach(size 32 64 128 256)
  install(FILES "${QN_PACKAGING_DIR}/icons/icon-${size}.png"
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${QN_APP_ID}.png)
endforeach()
install(FILES "${QN_PACKAGING_DIR}/icons/icon.svg"
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${QN_APP_ID}.svg)

add_test(NAME packaging_files_validate
         COMMAND "${QN_PACKAGING_DIR}/validate.sh" "${QN_DESKTOP_FILE}" "${QN_METAINFO_FILE}")
add_test(NAME packaging_install_tree
         COMMAND "${QN_PACKAGING_DIR}/check-install-tree.sh" "${CMAKE_CURRENT_BINARY_DIR}" "${QN_APP_ID}")
set_tests_properties(packaging_files_validate packaging_install_tree PROPERTIES LABELS unit)

execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE QN_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillnest)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quillnest")
set(CPACK_PACKAGE_CONTACT "${QN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Messagerie instantanée self-hosted (client de bureau)")
set(CPACK_PACKAGE_DESCRIPTION
    "Client de bureau de Quillnest, un service de messagerie instantanée que vous
hébergez vous-même : messages directs, serveurs, salons textuels et vocaux.
Il reste dans la zone de notification et affiche les notifications du bureau.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME quillnest)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillnest.app")
if(QN_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${QN_DEB_ARCH}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tray library is opened with dlopen, so shlibdeps cannot see it; the program does not start
# without one, so it is a dependency (shlibdeps' list is appended to this one).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libayatana-appindicator3-1 | libappindicator3-1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
