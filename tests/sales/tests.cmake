# The salesperson's customer selection, its reports and both ways in, against the real server.
morvatek_add_test(tst_customer_selection
  SOURCES sales/tst_customer_selection.cpp sales/sales_fixture.h
  LIBS morvatek_test_support)
# Not a test: opens the selection against the demo data, for screenshots.
add_executable(selection_demo sales/selection_demo.cpp)
target_link_libraries(selection_demo PRIVATE morvatek_test_support morvatek_strict)
