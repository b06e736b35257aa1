# Installed layout, desktop integration files and the Debian package (make package).
# Included at the end of the host's CMakeLists.txt, after the quillnest target exists.

set(QN_PACKAGING_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(QN_PACKAGING_OUT "${CMAKE_CURRENT_BINARY_DIR}/packaging")
# Bump together with the project version.
set(QN_RELEASE_DATE "2026-12-15")
qn_makefile_default(QN_DEFAULT_PACKAGE_MAINTAINER PACKAGE_MAINTAINER)
set(QN_PACKAGE_MAINTAINER "${QN_DEFAULT_PACKAGE_MAINTAINER}" CACHE STRING "Maintainer field of the Debian package")
if(NOT QN_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+[.][^<>@ .]+>$")
  message(FATAL_ERROR "QN_PACKAGE_MAINTAINER must read 'Name <address@domain.tld>': '${QN_PACKAGE_MAINTAINER}'")
endif()

set(QN_DESKTOP_FILE "${QN_PACKAGING_OUT}/${QN_APP_ID}.desktop")
set(QN_METAINFO_FILE "${QN_PACKAGING_OUT}/${QN_APP_ID}.metainfo.xml")
configure_file("${QN_PACKAGING_DIR}/app.desktop.in" "${QN_DESKTOP_FILE}" @ONLY)
configure_file("${QN_PACKAGING_DIR}/app.metainfo.xml.in" "${QN_METAINFO_FILE}" @ONLY)

# Documentation the package carries: copyright (DEP-5), changelog and manual page.
set(QN_CLIENT_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../../client")
file(READ "${QN_CLIENT_DIR}/package.json" QN_CLIENT_MANIFEST)
string(JSON QN_CLIENT_VERSION GET "${QN_CLIENT_MANIFEST}" version)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QN_CLIENT_DIR}/package.json")
string(SUBSTRING "${QN_RELEASE_DATE}" 0 4 QN_COPYRIGHT_YEAR)
set(QN_NLOHMANN_JSON_VERSION "${nlohmann_json_VERSION}")
execute_process(COMMAND env LC_ALL=C date -u -R -d "${QN_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QN_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# Text for the manual page: backslashes and hyphens escaped for roff.
function(qn_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
qn_roff(QN_MAN_APP_ID "${QN_APP_ID}")
qn_roff(QN_MAN_BUS_NAME "${QN_APP_ID}.SingleInstance")
qn_roff(QN_MAN_SERVICE_ORIGIN "${QN_SERVICE_ORIGIN}")
qn_roff(QN_MAN_ADMIN_MAIL "${QN_ADMIN_MAIL}")
qn_roff(QN_MAN_LEGAL_URL "${QN_LEGAL_URL}")
if(QN_TENOR_KEY STREQUAL "")
  set(QN_MAN_GIF_SEARCH "off: no Tenor API key is compiled in, and the client hides GIF search")
else()
  set(QN_MAN_GIF_SEARCH "on: a Tenor API key is compiled in")
endif()
if(QN_DEV_SERVER)
  set(QN_MAN_DEV_SERVER "on: the window loads the Vite development server at http://localhost:5173 instead of the embedded client")
else()
  set(QN_MAN_DEV_SERVER "off: the window shows the embedded client")
endif()

set(QN_CHANGELOG "${QN_PACKAGING_OUT}/changelog")
set(QN_MANPAGE "${QN_PACKAGING_OUT}/quillnest.1")
configure_file("${QN_PACKAGING_DIR}/changelog.in" "${QN_CHANGELOG}" @ONLY)
configure_file("${QN_PACKAGING_DIR}/quillnest.1.in" "${QN_MANPAGE}" @ONLY)
configure_file("${QN_PACKAGING_DIR}/copyright.in" "${QN_PACKAGING_OUT}/copyright.head" @ONLY)
# -n: no name or time stamp, so the same input gives the same bytes.
execute_process(COMMAND gzip -9nkf "${QN_CHANGELOG}" "${QN_MANPAGE}" COMMAND_ERROR_IS_FATAL ANY)

find_program(QN_NODE node)
if(NOT QN_NODE)
  message(FATAL_ERROR "node is needed to write the package's copyright file from the client's dependencies")
endif()
set(QN_COPYRIGHT "${QN_PACKAGING_OUT}/copyright")
file(GLOB QN_LICENSE_TEXTS CONFIGURE_DEPENDS "${QN_PACKAGING_DIR}/licenses/*")
add_custom_command(
  OUTPUT "${QN_COPYRIGHT}"
  COMMAND "${QN_NODE}" "${QN_PACKAGING_DIR}/copyright.mjs" "${QN_PACKAGING_OUT}/copyright.head" "${QN_CLIENT_DIR}"
          "${QN_PACKAGING_DIR}/licenses" "${QN_COPYRIGHT}"
  DEPENDS "${QN_PACKAGING_DIR}/copyright.mjs" "${QN_PACKAGING_OUT}/copyright.head" "${QN_CLIENT_DIR}/package.json"
          "${QN_CLIENT_DIR}/package-lock.json" ${QN_LICENSE_TEXTS}
  COMMENT "Writing the package's copyright file"
  VERBATIM)
add_custom_target(qn_copyright ALL DEPENDS "${QN_COPYRIGHT}")

install(TARGETS quillnest RUNTIME DESTINATION bin)
install(FILES "${QN_COPYRIGHT}" "${QN_CHANGELOG}.gz" DESTINATION share/doc/quillnest)
install(FILES "${QN_MANPAGE}.gz" DESTINATION share/man/man1)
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
add_test(NAME packaging_copyright_generator COMMAND "${QN_NODE}" --test "${QN_PACKAGING_DIR}/copyright.test.mjs")
add_test(NAME packaging_copyright_file COMMAND /usr/bin/python3 "${QN_PACKAGING_DIR}/check-copyright.py" "${QN_COPYRIGHT}")
set_tests_properties(packaging_files_validate packaging_install_tree packaging_copyright_generator
                     packaging_copyright_file PROPERTIES LABELS unit)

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
# Voice's media elements (webrtcbin, libnice, Opus and RTP, level/volume) are plugins GStreamer
# loads by name at run time: shlibdeps cannot see them either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libayatana-appindicator3-1 | libappindicator3-1, gstreamer1.0-plugins-bad, gstreamer1.0-nice, gstreamer1.0-plugins-good, gstreamer1.0-plugins-base")
# Remote voice plays on the sound server through pulsesink; without it, through autoaudiosink.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, gstreamer1.0-pulseaudio")
include(CPack)
