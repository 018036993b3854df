# Location database tests beyond the one-file-one-test pattern.

# The bundled atlas test reads the generated file from the build folder.
target_compile_definitions(settings_test_atlas_bundled PRIVATE TEVRIN_ATLAS_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(settings_test_atlas_bundled atlas)

# Bounded mutation test: no crash, no hang (the timeout catches a hang).
add_executable(settings_atlas_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/atlas_fuzz.cpp)
target_link_libraries(settings_atlas_fuzz PRIVATE tevrin_settings tevrin_atlas jet4writer GTest::gtest_main)
add_test(NAME settings_atlas_fuzz COMMAND settings_atlas_fuzz)
set_tests_properties(settings_atlas_fuzz PROPERTIES TIMEOUT 600)
