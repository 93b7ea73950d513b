# Stock search, the stock list and the new-item and campaign lists.
morvatek_add_test(tst_catalogue_text
  SOURCES catalogue/tst_catalogue_text.cpp
  LIBS morvatek_app)
morvatek_add_test(tst_stock_list
  SOURCES catalogue/tst_stock_list.cpp catalogue/stock_rows.h
  LIBS morvatek_test_support)
# Not a test: the main window with a search of the demo catalogue, for screenshots.
add_executable(stock_list_demo catalogue/stock_list_demo.cpp)
target_link_libraries(stock_list_demo PRIVATE morvatek_test_support morvatek_strict)
