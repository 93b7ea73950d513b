# The dialogs, workstation identity, program update and account requests of src/login.
morvatek_add_test(tst_message_dialog
  SOURCES login/tst_message_dialog.cpp
  LIBS morvatek_gui)
morvatek_add_test(tst_workstation_rules
  SOURCES login/tst_workstation_rules.cpp
  LIBS morvatek_identity)
if(UNIX AND NOT APPLE)
  morvatek_add_test(tst_workstation_linux SOURCES login/tst_workstation_linux.cpp LIBS morvatek_identity)
endif()
# The Windows platform file cannot run here; the cross compiler at least checks that it builds.
add_test(NAME windows_syntax COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-windows.sh)
set_tests_properties(windows_syntax PROPERTIES SKIP_RETURN_CODE 77)
# The program-update window against the in-process server, and the server's DosyaIndir.
morvatek_add_test(tst_update_download
  SOURCES login/tst_update_download.cpp
  LIBS morvatek_gui morvatek_appserver)
# The account / password-change request form against the in-process server, and the server side.
morvatek_add_test(tst_account_request
  SOURCES login/tst_account_request.cpp
  LIBS morvatek_gui morvatek_demo)
