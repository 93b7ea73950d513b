# The reference server: database layer, demo seed, and its methods (core, BalonGetir, catalogue,
# basket), the latter through the client's proxy.
morvatek_add_test(tst_appserver_database
  SOURCES appserver/tst_database.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_appserver_seed
  SOURCES appserver/tst_seed.cpp
  LIBS morvatek_appserver Qt6::Gui)
morvatek_add_test(tst_appserver_methods
  SOURCES appserver/tst_methods_core.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_balon_getir
  SOURCES appserver/tst_balon_getir.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_srvcat_methods
  SOURCES appserver/tst_catalogue_methods.cpp
  LIBS morvatek_core morvatek_appserver Qt6::Gui)
morvatek_add_test(tst_srvbask_methods
  SOURCES appserver/tst_basket_methods.cpp
  LIBS morvatek_core morvatek_appserver)
morvatek_add_test(tst_appserver_dispatch
  SOURCES appserver/tst_dispatch.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_history_methods
  SOURCES appserver/tst_history_methods.cpp
  LIBS morvatek_core morvatek_appserver)
