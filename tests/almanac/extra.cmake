# Special almanac tests beside the one-executable-per-file GoogleTest ones.

# The public header compiled as C, and a C program using it.
add_executable(almanac_c_header_test ${CMAKE_CURRENT_SOURCE_DIR}/c_header_test.c)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/c_header_test.c PROPERTIES LANGUAGE C)
target_compile_options(almanac_c_header_test PRIVATE -pedantic -Werror)
target_link_libraries(almanac_c_header_test PRIVATE zodrel)
target_compile_definitions(almanac_c_header_test PRIVATE ZODREL_TEST_EPHE_DIR="${SWE_EPHE_DIR}")
add_test(NAME almanac_c_header_test COMMAND almanac_c_header_test)

# The library exports exactly the header's ZODREL_API functions; executables
# list libswe before libm.
add_test(NAME almanac_exports_and_link_order
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_exports.sh
          $<TARGET_FILE:zodrel> ${PROJECT_SOURCE_DIR}/almanac/zodrel.h
          $<TARGET_FILE:almanac_test_context>)

# Unloading the library closes Swiss Ephemeris. The checker links libswe
# itself (ahead of libm) and loads libzodrel with dlopen.
add_executable(almanac_unload_check ${CMAKE_CURRENT_SOURCE_DIR}/unload_check.cpp)
target_include_directories(almanac_unload_check PRIVATE ${PROJECT_SOURCE_DIR}/almanac)
target_link_libraries(almanac_unload_check PRIVATE
  "-Wl,--push-state,--no-as-needed" ${SWE_LINK_LIBRARIES} "-Wl,--pop-state" ${CMAKE_DL_LIBS})
add_dependencies(almanac_unload_check zodrel)
add_test(NAME almanac_unload_closes_ephemeris
  COMMAND almanac_unload_check $<TARGET_FILE:zodrel> ${SWE_EPHE_DIR})

# White-box checks of what the C interface does not reach on its own (the
# graha line of any longitude, Ketu at exactly 360, the ephemeris call
# counters): the library's objects linked into the test, so that the
# library itself exports nothing but Zodrel_ functions. Those executables'
# own copies serve every Zodrel_ call they make.
set(ZODREL_WHITEBOX_SOURCES $<TARGET_OBJECTS:zodrel_objects>)
foreach(target almanac_test_elements almanac_test_elements_real bench_elements bench_calculation
    almanac_test_calendar almanac_test_calendar_real almanac_test_calendar_years bench_calendar)
  target_sources(${target} PRIVATE ${ZODREL_WHITEBOX_SOURCES})
endforeach()
add_executable(almanac_whitebox_graha ${CMAKE_CURRENT_SOURCE_DIR}/whitebox_graha.cpp
  ${ZODREL_WHITEBOX_SOURCES})
target_include_directories(almanac_whitebox_graha PRIVATE ${PROJECT_SOURCE_DIR}/almanac
  ${SWE_INCLUDE_DIRS})
target_link_libraries(almanac_whitebox_graha PRIVATE
  "-Wl,--push-state,--no-as-needed" ${SWE_LINK_LIBRARIES} "-Wl,--pop-state" GTest::gtest_main)
target_compile_definitions(almanac_whitebox_graha PRIVATE ZODREL_TEST_EPHE_DIR="${SWE_EPHE_DIR}")
gtest_discover_tests(almanac_whitebox_graha DISCOVERY_TIMEOUT 60)

# A user's program linked through the build tree's zodrel.pc starts and runs.
# A sanitized library needs its runtime in the program too.
set(ZODREL_USER_CFLAGS "")
if(TEVRIN_SANITIZE)
  set(ZODREL_USER_CFLAGS "-fsanitize=address,undefined")
endif()
add_test(NAME almanac_pkgconfig_user_program
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/pkgconfig_link.sh ${PROJECT_BINARY_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/pkgconfig_user.c ${SWE_EPHE_DIR} "${ZODREL_USER_CFLAGS}")
set_tests_properties(almanac_pkgconfig_user_program PROPERTIES DEPENDS almanac_c_header_test)

# The search held against the full grid scan: 20,000 random moments, a tenth
# of that under the sanitizers, where the scan's ephemeris calls run slower.
if(TEVRIN_SANITIZE)
  target_compile_definitions(almanac_test_elements_identity PRIVATE ZODREL_IDENTITY_MOMENTS=2000)
else()
  target_compile_definitions(almanac_test_elements_identity PRIVATE ZODREL_IDENTITY_MOMENTS=20000)
endif()
