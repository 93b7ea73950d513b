# The basket tab and sending the order: plain rules, and the tab against scripted server methods.
morvatek_add_test(tst_order_rules
  SOURCES basket_tab/tst_order_rules.cpp
  LIBS morvatek_basket)
morvatek_add_test(tst_basket_tab
  SOURCES basket_tab/tst_basket_tab.cpp
  LIBS morvatek_app morvatek_appserver)
target_compile_definitions(tst_basket_tab PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
