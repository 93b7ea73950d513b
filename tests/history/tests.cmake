# Account history: its rules without a server, and its windows against the real in-process server.
morvatek_add_test(tst_history_rules
  SOURCES history/tst_history_rules.cpp
  LIBS morvatek_history)
morvatek_add_test(tst_history_screens
  SOURCES history/tst_history_screens.cpp
  LIBS morvatek_test_support)
