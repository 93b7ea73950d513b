# Stock search, the stock list and the new-item and campaign lists.
morvatek_add_test(tst_catalogue_text
  SOURCES catalogue/tst_catalogue_text.cpp
  LIBS morvatek_app)
morvatek_add_test(tst_stock_list
  SOURCES catalogue/tst_stock_list.cpp catalogue/stock_rows.h
  LIBS morvatek_app morvatek_appserver)
target_compile_definitions(tst_stock_list PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
