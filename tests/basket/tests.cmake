# The add-to-basket dialog, the line presets and sending basket lines.
morvatek_add_test(tst_line_pricing
  SOURCES basket/tst_line_pricing.cpp
  LIBS morvatek_basket)
morvatek_add_test(tst_add_to_basket_dialog
  SOURCES basket/tst_add_to_basket_dialog.cpp basket/picture_server.h
  LIBS morvatek_basket morvatek_appserver)
target_compile_definitions(tst_add_to_basket_dialog PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
morvatek_add_test(tst_basket_line_editor
  SOURCES basket/tst_basket_line_editor.cpp
  LIBS morvatek_app morvatek_appserver)
target_compile_definitions(tst_basket_line_editor PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
