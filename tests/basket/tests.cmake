# The add-to-basket dialog and sending basket lines; the basket tab and sending
# the order, its plain rules and the tab against scripted server methods.
morvatek_add_test(tst_add_to_basket_dialog
  SOURCES basket/tst_add_to_basket_dialog.cpp basket/picture_server.h
  LIBS morvatek_basket morvatek_appserver)
morvatek_add_test(tst_basket_line_editor
  SOURCES basket/tst_basket_line_editor.cpp basket/picture_server.h
  LIBS morvatek_test_support)
morvatek_add_test(tst_order_rules
  SOURCES basket/tst_order_rules.cpp
  LIBS morvatek_basket)
morvatek_add_test(tst_basket_tab
  SOURCES basket/tst_basket_tab.cpp
  LIBS morvatek_test_support)
morvatek_add_test(tst_order_sending
  SOURCES basket/tst_order_sending.cpp
  LIBS morvatek_test_support)
