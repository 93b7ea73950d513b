# Quick order: reading pasted lines, CSV and .xlsx files and the preview's rules without a window;
# the window in the main window against the real in-process server.
pkg_check_modules(QUICKORDER_TEST_XLSX REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(QUICKORDER_TEST_ZIP REQUIRED IMPORTED_TARGET libzip)
morvatek_add_test(tst_order_lines
  SOURCES quickorder/tst_order_lines.cpp
  LIBS morvatek_quickorder PkgConfig::QUICKORDER_TEST_XLSX PkgConfig::QUICKORDER_TEST_ZIP)
morvatek_add_test(tst_quick_order_window
  SOURCES quickorder/tst_quick_order_window.cpp
  LIBS morvatek_test_support)
# Not a test: the window with a previewed paste of the demo catalogue, for screenshots.
add_executable(quick_order_demo quickorder/quick_order_demo.cpp)
target_link_libraries(quick_order_demo PRIVATE morvatek_test_support morvatek_strict)
