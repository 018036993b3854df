# The real window under Xvfb with a window manager and a tray host: Tevrin
# (with an in-process probe) started in a prepared working folder.
tevrin_test(FILES ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_probe.cpp NAME tevrin_probe LINK tevrin_ui
  DESKTOP app_xvfb_window ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_window.sh TIMEOUT 120)
# The same probe on screens smaller than its window.
tevrin_desktop_test(app_xvfb_screen ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_screen.sh
  ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:tevrin_probe> TIMEOUT 120)
# The close box twice on a real desktop: a City with a leading U+FEFF and a
# carriage return reads back from each save as it was.
tevrin_desktop_test(app_xvfb_close_box ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_close_box.sh
  ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:tevrin_probe> TIMEOUT 120)
# The date and time dialog's calendar on a real desktop, through the commands
# probe: the picked day kept through a shorter month, and the keys back in the
# day grid after the year box.
tevrin_desktop_test(app_xvfb_calendar ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_calendar.sh
  ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:tevrin_commands_probe> TIMEOUT 120)
# The tray host: the program asleep while hidden in the tray and back when
# the host goes; the probe's location dialog, its list open, back on top.
tevrin_desktop_test(app_xvfb_tray ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_tray.sh
  ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:tevrin_commands_probe> $<TARGET_FILE:Tevrin> TIMEOUT 180)
