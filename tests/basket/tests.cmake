# The add-to-basket dialog, the line presets and sending basket lines.
morvatek_add_test(tst_line_pricing
  SOURCES basket/tst_line_pricing.cpp
  LIBS morvatek_basket)
