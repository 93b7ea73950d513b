# The reference server: database layer, demo seed, and its methods (core, BalonGetir, catalogue,
# basket), the latter through the client's proxy.
morvatek_add_test(tst_appserver_database
  SOURCES appserver/tst_database.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_appserver_seed
  SOURCES appserver/tst_seed.cpp
  LIBS morvatek_demo Qt6::Gui)
morvatek_add_test(tst_appserver_methods
  SOURCES appserver/tst_methods_core.cpp
  LIBS morvatek_demo)
morvatek_add_test(tst_balon_getir
  SOURCES appserver/tst_balon_getir.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_srvcat_methods
  SOURCES appserver/tst_catalogue_methods.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_srvbask_methods
  SOURCES appserver/tst_basket_methods.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_appserver_dispatch
  SOURCES appserver/tst_dispatch.cpp
  LIBS morvatek_appserver)
morvatek_add_test(tst_appserver_peers
  SOURCES appserver/tst_peers.cpp
  LIBS morvatek_core morvatek_appserver)
morvatek_add_test(tst_info_methods
  SOURCES appserver/tst_info_methods.cpp
  LIBS morvatek_test_support)
morvatek_add_test(tst_sales_methods
  SOURCES appserver/tst_sales_methods.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_appserver_sessions
  SOURCES appserver/tst_sessions.cpp
  LIBS morvatek_core morvatek_demo)
target_compile_definitions(tst_appserver_sessions PRIVATE MORVATEK_SERVER_BIN="$<TARGET_FILE:morvatek-demo-server>")
add_dependencies(tst_appserver_sessions morvatek-demo-server)
morvatek_add_test(tst_appserver_access
  SOURCES appserver/tst_access_cases.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_history_methods
  SOURCES appserver/tst_history_methods.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_mail_delivery
  SOURCES appserver/tst_mail_delivery.cpp
  LIBS morvatek_core morvatek_appserver)
morvatek_add_test(tst_stock_search
  SOURCES appserver/tst_stock_search.cpp
  LIBS morvatek_demo)
morvatek_add_test(tst_quick_order_methods
  SOURCES appserver/tst_quick_order_methods.cpp
  LIBS morvatek_core morvatek_demo)
morvatek_add_test(tst_storage
  SOURCES appserver/tst_storage.cpp
  LIBS morvatek_demo)
morvatek_add_test(tst_deployment
  SOURCES appserver/tst_deployment.cpp
  LIBS morvatek_core morvatek_demo)
target_compile_definitions(tst_deployment PRIVATE MORVATEK_SERVER_BIN="$<TARGET_FILE:morvatek-demo-server>"
  MORVATEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(tst_deployment morvatek-demo-server)
morvatek_add_test(tst_proxy_header
  SOURCES appserver/tst_proxy_header.cpp
  LIBS morvatek_core morvatek_appserver)
