# The platform layer's tests also run under a German locale (decimal comma).
foreach(src ${PLATFORM_TESTS})
  get_filename_component(name ${src} NAME_WE)
  target_sources(platform_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../settings/process_locale.cpp)
  add_test(NAME platform_${name}_de_DE COMMAND platform_${name})
  set_tests_properties(platform_${name}_de_DE PROPERTIES
    ENVIRONMENT "LC_ALL=de_DE.UTF-8" LABELS locale)
endforeach()
