# The real window under Xvfb with a window manager and a tray host: Tevrin
# (with an in-process probe) started in a prepared working folder.
tevrin_test(FILES ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_probe.cpp NAME tevrin_probe LINK tevrin_ui
  DESKTOP app_xvfb_window ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_window.sh TIMEOUT 120)
# The same probe on screens smaller than its window.
tevrin_desktop_test(app_xvfb_screen ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_screen.sh
  ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:tevrin_probe> TIMEOUT 120)
