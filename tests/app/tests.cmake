# Program start, the login window and its settings, the main window frame, and the ordering
# journey end to end against the reference server's demo data.
morvatek_add_test(tst_application SOURCES app/tst_application.cpp LIBS morvatek_app)
morvatek_add_test(tst_login_settings SOURCES app/tst_login_settings.cpp LIBS morvatek_gui)
morvatek_add_test(tst_public_ip SOURCES app/tst_public_ip.cpp LIBS morvatek_gui morvatek_appserver)
morvatek_add_test(tst_login_window
  SOURCES app/tst_login_window.cpp app/memory_credential_store.h
  LIBS morvatek_gui morvatek_appserver)
morvatek_add_test(tst_main_window SOURCES app/tst_main_window.cpp LIBS morvatek_test_support)
morvatek_add_test(tst_journey SOURCES app/tst_journey.cpp LIBS morvatek_test_support)
