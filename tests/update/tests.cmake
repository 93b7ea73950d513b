# The program-update window against the in-process server, and the server's DosyaIndir.
morvatek_add_test(tst_update_download
  SOURCES update/tst_update_download.cpp
  LIBS morvatek_gui morvatek_appserver)
target_compile_definitions(tst_update_download PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
