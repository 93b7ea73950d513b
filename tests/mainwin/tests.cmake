# The main window frame against an in-process reference server; its shared widgets; BalonGetir.
morvatek_add_test(tst_main_window
  SOURCES mainwin/tst_main_window.cpp
  LIBS morvatek_app morvatek_appserver)
target_compile_definitions(tst_main_window PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
morvatek_add_test(tst_shared_widgets
  SOURCES mainwin/tst_shared_widgets.cpp
  LIBS morvatek_gui)
morvatek_add_test(tst_balon_getir
  SOURCES mainwin/tst_balon_getir.cpp appserver/temp_database.h
  LIBS morvatek_appserver)
morvatek_add_test(tst_application
  SOURCES mainwin/tst_application.cpp
  LIBS morvatek_app)
