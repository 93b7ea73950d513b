morvatek_add_test(test_transfer_objects
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_transfer_objects.cpp ${CMAKE_CURRENT_LIST_DIR}/form_helpers.h
  LIBS morvatek_objects)
morvatek_add_test(test_json_form
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_json_form.cpp ${CMAKE_CURRENT_LIST_DIR}/form_helpers.h
  LIBS morvatek_objects)
