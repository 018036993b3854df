# How a test file is registered, in one place.
#
# tevrin_test(FILES <source>...
#             PREFIX <prefix> | NAME <executable>
#             LINK <library>...
#             [SOURCES <source>...] [INCLUDES <folder>...]
#             [ENVIRONMENT <VAR=value>...]
#             [LOCALES <locale>...]
#             [DESKTOP <test name> <script> [TIMEOUT <seconds>]
#                      [WINDOW_MANAGERS <manager>...]])
#
# Each file is one executable, <prefix>_<file name> (or NAME, for one file),
# so that each file builds and fails alone; ZODREL_TEST_EPHE_DIR names the
# Swiss Ephemeris data folder. Without DESKTOP its GoogleTest cases are
# discovered and run with ENVIRONMENT, and each of LOCALES runs the whole
# file once more as <executable>_<language> (de_DE.UTF-8: _de_DE), labelled
# "locale". With DESKTOP the executable is a probe build of the program that
# <script> drives on a real desktop: the test runs "<script> <build folder>
# <probe>" (tevrin_desktop_test); ENVIRONMENT and LOCALES then stop the
# configure, since the script alone sets how the probe runs.
#
# tevrin_desktop_test(<test name> <script> [ARGS <argument>...]
#                     [TIMEOUT <seconds>] [LABELS <label>...]
#                     [WINDOW_MANAGERS <openbox|icewm>...])
#
# A script under Xvfb with a window manager and a tray host, alone on the
# machine: once under each of WINDOW_MANAGERS (openbox and icewm unless
# given), the icewm run named <test name>_icewm. Every desktop tool it needs is required: a missing one fails the
# configure instead of leaving the test out.

# The programs the desktop scripts run (tools/desktop.sh and its callers);
# tools/setup.sh installs them.
set(TEVRIN_DESKTOP_TOOLS Xvfb openbox icewm trayer xdotool xwininfo xprop import)

function(tevrin_require_desktop_tools)
  foreach(tool ${TEVRIN_DESKTOP_TOOLS})
    string(MAKE_C_IDENTIFIER "TEVRIN_TOOL_${tool}" variable)
    find_program(${variable} ${tool} NO_CACHE)
    if(NOT ${variable})
      message(FATAL_ERROR "${tool} is not installed, and the desktop tests need it: "
        "run tools/setup.sh")
    endif()
  endforeach()
endfunction()

# A locale of the reruns must exist, or the rerun would test the C locale.
function(tevrin_require_locale locale)
  string(REGEX REPLACE "\\.UTF-8$" ".utf8" listed "${locale}")
  execute_process(COMMAND locale -a OUTPUT_VARIABLE locales RESULT_VARIABLE failed)
  string(REGEX MATCH "(^|\n)${listed}(\n|$)" found "${locales}")
  if(failed OR NOT found)
    message(FATAL_ERROR "The locale ${locale} is missing, and the locale reruns need it: "
      "run tools/setup.sh")
  endif()
endfunction()

function(tevrin_desktop_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "TIMEOUT" "ARGS;LABELS;WINDOW_MANAGERS")
  tevrin_require_desktop_tools()
  if(NOT ARG_WINDOW_MANAGERS)
    set(ARG_WINDOW_MANAGERS openbox icewm)
  endif()
  # The script's own shell, from its first line.
  file(STRINGS ${script} shebang LIMIT_COUNT 1)
  string(REGEX REPLACE "^#![^ ]*/" "" shell "${shebang}")
  # Once per window manager: under openbox as <name>, under icewm as
  # <name>_icewm (tools/desktop.sh starts the one TEVRIN_WM names).
  foreach(manager ${ARG_WINDOW_MANAGERS})
    set(test ${name})
    if(NOT manager STREQUAL "openbox")
      set(test ${name}_${manager})
    endif()
    add_test(NAME ${test} COMMAND ${shell} ${script} ${ARG_ARGS})
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE ENVIRONMENT TEVRIN_WM=${manager})
    if(ARG_TIMEOUT)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_LABELS)
      set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
  endforeach()
endfunction()

function(tevrin_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "PREFIX;NAME"
    "FILES;LINK;SOURCES;INCLUDES;ENVIRONMENT;LOCALES;DESKTOP")
  list(LENGTH ARG_FILES count)
  if(ARG_NAME AND NOT count EQUAL 1)
    message(FATAL_ERROR "tevrin_test: NAME ${ARG_NAME} names one file's executable")
  endif()
  if(NOT ARG_NAME AND NOT ARG_PREFIX)
    message(FATAL_ERROR "tevrin_test: PREFIX or NAME is needed")
  endif()
  # A desktop probe runs only under its script, which sets what the run needs:
  # environment or locale reruns given here would silently not happen.
  if(ARG_DESKTOP AND (ARG_ENVIRONMENT OR ARG_LOCALES))
    message(FATAL_ERROR "tevrin_test: a DESKTOP probe takes no ENVIRONMENT or LOCALES "
      "(its script sets what it runs with)")
  endif()
  set(locale_source ${PROJECT_SOURCE_DIR}/tests/settings/process_locale.cpp)
  foreach(locale ${ARG_LOCALES})
    tevrin_require_locale(${locale})
  endforeach()
  foreach(src ${ARG_FILES})
    get_filename_component(stem ${src} NAME_WE)
    if(ARG_NAME)
      set(exe ${ARG_NAME})
    else()
      set(exe ${ARG_PREFIX}_${stem})
    endif()
    add_executable(${exe} ${src} ${ARG_SOURCES})
    target_link_libraries(${exe} PRIVATE ${ARG_LINK})
    if(ARG_INCLUDES)
      target_include_directories(${exe} PRIVATE ${ARG_INCLUDES})
    endif()
    target_compile_definitions(${exe} PRIVATE ZODREL_TEST_EPHE_DIR="${SWE_EPHE_DIR}")

    if(ARG_DESKTOP)
      cmake_parse_arguments(DESKTOP "" "TIMEOUT" "WINDOW_MANAGERS" ${ARG_DESKTOP})
      list(GET DESKTOP_UNPARSED_ARGUMENTS 0 test)
      list(GET DESKTOP_UNPARSED_ARGUMENTS 1 script)
      tevrin_desktop_test(${test} ${script} ARGS ${CMAKE_BINARY_DIR} $<TARGET_FILE:${exe}>
        TIMEOUT ${DESKTOP_TIMEOUT} WINDOW_MANAGERS ${DESKTOP_WINDOW_MANAGERS})
      continue()
    endif()

    if(ARG_ENVIRONMENT)
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    else()
      gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60)
    endif()
    if(ARG_LOCALES)
      target_sources(${exe} PRIVATE ${locale_source})
    endif()
    foreach(locale ${ARG_LOCALES})
      string(REGEX REPLACE "\\..*$" "" language ${locale})
      set(environment "LC_ALL=${locale}" ${ARG_ENVIRONMENT})
      add_test(NAME ${exe}_${language} COMMAND ${exe})
      set_tests_properties(${exe}_${language} PROPERTIES
        ENVIRONMENT "${environment}" LABELS locale)
    endforeach()
  endforeach()
endfunction()
