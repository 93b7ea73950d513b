# The reference server's catalogue methods: stock search, pictures, new-item and campaign lists.
morvatek_add_test(tst_srvcat_methods
  SOURCES srvcat/tst_catalogue_methods.cpp
  LIBS morvatek_core morvatek_appserver Qt6::Gui)
target_include_directories(tst_srvcat_methods PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(tst_srvcat_methods PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
