# The main window's server side: BalonGetir.
morvatek_add_test(tst_balon_getir
  SOURCES mainwin/tst_balon_getir.cpp appserver/temp_database.h
  LIBS morvatek_appserver)
