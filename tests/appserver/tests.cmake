# The reference server's database layer, demo seed and core methods.
morvatek_add_test(tst_appserver_database
  SOURCES appserver/tst_database.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_appserver_seed
  SOURCES appserver/tst_seed.cpp appserver/temp_database.h
  LIBS morvatek_appserver Qt6::Gui)
morvatek_add_test(tst_appserver_methods
  SOURCES appserver/tst_methods_core.cpp appserver/temp_database.h
  LIBS morvatek_appserver)
morvatek_add_test(tst_appserver_dispatch
  SOURCES appserver/tst_dispatch.cpp appserver/temp_database.h
  LIBS morvatek_appserver)
