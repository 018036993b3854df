# The long run in its short form: the real program for two minutes under
# Xvfb, its memory, CPU, error output and display watched. Not under the
# sanitizers, whose allocator keeps freed memory resident on purpose.
if(NOT TEVRIN_SANITIZE)
  tevrin_desktop_test(app_longrun_2min ${PROJECT_SOURCE_DIR}/tools/longrun.sh
    ARGS 120 ${CMAKE_BINARY_DIR} TIMEOUT 240 LABELS longrun WINDOW_MANAGERS openbox)
endif()
