# The salesperson's customer selection, its reports and both ways in, against the real server.
morvatek_add_test(tst_customer_selection
  SOURCES sales/tst_customer_selection.cpp sales/sales_fixture.h
  LIBS morvatek_test_support)
