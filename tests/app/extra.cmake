# The real window under Xvfb with a window manager and a tray host: Tevrin
# (with an in-process probe) started in a prepared working folder.
add_executable(tevrin_probe ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_probe.cpp)
target_link_libraries(tevrin_probe PRIVATE tevrin_ui)
find_program(XVFB_PROGRAM Xvfb)
if(XVFB_PROGRAM)
  add_test(NAME app_xvfb_window
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_window.sh ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:tevrin_probe>)
  set_tests_properties(app_xvfb_window PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()
