morvatek_add_test(tst_message_dialog
  SOURCES dialogs/tst_message_dialog.cpp dialogs/modal_driver.h
  LIBS morvatek_gui)

# Window code must go through the dialog wrappers, or tests could not script its dialogs.
add_test(NAME dialogs_only_through_wrapper
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
          -P ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/check_dialog_use.cmake)
