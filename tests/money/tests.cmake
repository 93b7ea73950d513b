# Rounding, number patterns, line pricing and order totals: the money both programs compute.
morvatek_add_test(tst_number_format SOURCES money/tst_number_format.cpp LIBS morvatek_money)
morvatek_add_test(tst_line_pricing SOURCES money/tst_line_pricing.cpp LIBS morvatek_money)
