morvatek_add_test(tst_workstation_rules
  SOURCES identity/tst_workstation_rules.cpp identity/fake_sources.h
  LIBS morvatek_identity)

if(UNIX AND NOT APPLE)
  morvatek_add_test(tst_workstation_linux SOURCES identity/tst_workstation_linux.cpp LIBS morvatek_identity)
endif()

# The Windows platform file cannot run here; the cross compiler at least checks that it builds.
add_test(NAME windows_syntax COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-windows.sh)
set_tests_properties(windows_syntax PROPERTIES SKIP_RETURN_CODE 77)
