# The dialogs' tests: atlas fixtures written with the Jet 4 writer, and
# offscreen pictures of each dialog in the build folder.
foreach(name app_test_settingsdlg app_test_datetimedlg app_test_aboutdlg)
  target_compile_definitions(${name} PRIVATE
    TEVRIN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/offscreen")
endforeach()
target_link_libraries(app_test_settingsdlg PRIVATE jet4writer)

# The commands on a real desktop: the probe build of Tevrin driven by xdotool
# under Xvfb with openbox and trayer.
add_executable(tevrin_commands_probe ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_commands_probe.cpp)
target_link_libraries(tevrin_commands_probe PRIVATE tevrin_ui)
find_program(XVFB_COMMANDS_XVFB Xvfb)
find_program(XVFB_COMMANDS_XDOTOOL xdotool)
if(XVFB_COMMANDS_XVFB AND XVFB_COMMANDS_XDOTOOL)
  add_test(NAME app_xvfb_commands
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_commands.sh ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:tevrin_commands_probe>)
  set_tests_properties(app_xvfb_commands PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE)
  add_dependencies(tevrin_commands_probe atlas)
endif()
