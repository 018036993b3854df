# The dialogs' tests: atlas fixtures written with the Jet 4 writer, and
# offscreen pictures of each dialog in the build folder.
foreach(name app_test_settingsdlg app_test_datetimedlg app_test_aboutdlg)
  if(TARGET ${name})
    target_compile_definitions(${name} PRIVATE
      TEVRIN_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/offscreen")
  endif()
endforeach()
if(TARGET app_test_settingsdlg AND TARGET jet4writer)
  target_link_libraries(app_test_settingsdlg PRIVATE jet4writer)
endif()
