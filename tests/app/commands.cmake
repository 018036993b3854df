# The dialogs' tests: atlas fixtures written with the Jet 4 writer, and
# offscreen pictures of each dialog in the build folder.
foreach(name app_test_settingsdlg app_test_datetimedlg app_test_aboutdlg)
  target_compile_definitions(${name} PRIVATE
    TEVRIN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/offscreen")
endforeach()
target_link_libraries(app_test_settingsdlg PRIVATE jet4writer)

# The commands on a real desktop: the probe build of Tevrin driven by xdotool
# under Xvfb with openbox and trayer, searching the bundled atlas.
tevrin_test(FILES ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_commands_probe.cpp NAME tevrin_commands_probe
  LINK tevrin_ui
  DESKTOP app_xvfb_commands ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_commands.sh TIMEOUT 240
    WINDOW_MANAGERS openbox)
add_dependencies(tevrin_commands_probe atlas)
