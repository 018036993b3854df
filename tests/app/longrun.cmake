# The long run in its short form: the real program for two minutes under
# Xvfb, its memory, CPU, error output and display watched. Not under the
# sanitizers, whose allocator keeps freed memory resident on purpose.
find_program(LONGRUN_XVFB Xvfb)
if(LONGRUN_XVFB AND NOT TEVRIN_SANITIZE)
  add_test(NAME app_longrun_2min
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/longrun.sh 120 ${CMAKE_BINARY_DIR})
  set_tests_properties(app_longrun_2min PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE LABELS longrun)
endif()
