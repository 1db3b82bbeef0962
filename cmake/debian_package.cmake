# The Debian package of the installed files, as `make deb` builds it with cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selvano)
set(CPACK_PACKAGE_VENDOR "SELVANO-II ground station software")
set(CPACK_PACKAGE_CONTACT "SELVANO-II decoder developers <decoder@selvano.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decoder for the CW telemetry beacon of the SELVANO-II satellite")
# The extended description, after the summary; cpack indents it as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION "Radio amateurs who receive the CW (Morse) telemetry beacon of the SELVANO-II
satellite paste, open or follow the beacon text their CW decoder wrote, or let
the program hear a recording or the sound card, and every frame is decoded into
the satellite's nine housekeeping channels: data type, mode, battery voltage,
current and temperature, on-board time, fuse state and the abnormality flags.

The window selvano-decoder shows one frame at a time, charts any channel across
the pass, marks likely copy errors, exports CSV and saves screenshots.
selvano-cli decodes logs and recordings to CSV, JSON Lines or a table for
scripts. Both can share received frames with telemetry servers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, yet needed: a platform plugin (X11) and a font for the window, and the
# certificate authorities that sharing over https checks its servers against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, ca-certificates")
# The window on a Wayland desktop without going through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# Stripped as Debian strips: no symbols, and no .comment or .note section either.
set(CPACK_STRIP_FILES ON)
set(CPACK_SELVANO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_package_programs.cmake)
include(CPack)
