# The main window's server side (BalonGetir) and the small widgets the windows share.
morvatek_add_test(tst_balon_getir
  SOURCES mainwin/tst_balon_getir.cpp appserver/temp_database.h
  LIBS morvatek_appserver)
morvatek_add_test(tst_shared_widgets
  SOURCES mainwin/tst_shared_widgets.cpp
  LIBS morvatek_gui)
