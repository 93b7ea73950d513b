# The reference server's basket, delivery and cargo lists and order methods, through the client's proxy.
morvatek_add_test(tst_srvbask_methods
  SOURCES srvbask/tst_basket_methods.cpp
  LIBS morvatek_core morvatek_appserver)
target_compile_definitions(tst_srvbask_methods PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
