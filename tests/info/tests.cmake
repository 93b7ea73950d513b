# The dealer's information: announcements, start-up rates, marquee, banner, opening adverts, the
# files tab and document download, the mail form.
morvatek_add_test(tst_info_rules
  SOURCES info/tst_info_rules.cpp
  LIBS morvatek_info)
morvatek_add_test(tst_info_screens
  SOURCES info/tst_info_screens.cpp
  LIBS morvatek_test_support)
# Not a test: the main window on the demo data, for screenshots of the adverts, announcements and files.
add_executable(info_demo info/info_demo.cpp)
target_link_libraries(info_demo PRIVATE morvatek_test_support morvatek_strict)
