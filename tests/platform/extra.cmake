# The strict XML processor the document's character check is held against;
# without it the configure step stops here (tools/setup.sh installs it).
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(platform_test_xml_strict PRIVATE PkgConfig::LIBXML2)

# The platform layer's tests also run under a German locale (decimal comma).
foreach(src ${PLATFORM_TESTS})
  get_filename_component(name ${src} NAME_WE)
  target_sources(platform_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../settings/process_locale.cpp)
  add_test(NAME platform_${name}_de_DE COMMAND platform_${name})
  set_tests_properties(platform_${name}_de_DE PROPERTIES
    ENVIRONMENT "LC_ALL=de_DE.UTF-8" LABELS locale)
endforeach()
