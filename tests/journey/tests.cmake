# The ordering journey end to end: the main window against the reference server's demo data.
morvatek_add_test(tst_journey
  SOURCES journey/tst_journey.cpp
  LIBS morvatek_app morvatek_appserver)
target_compile_definitions(tst_journey PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
