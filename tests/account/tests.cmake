# The account / password-change request form against the in-process server, and the server side.
morvatek_add_test(tst_account_request
  SOURCES account/tst_account_request.cpp
  LIBS morvatek_gui morvatek_appserver)
target_compile_definitions(tst_account_request PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
