# The remote-call layer: slot codec, faults of the peer, calls end to end; the transfer objects
# and their JSON form.
morvatek_add_test(test_wire_codec SOURCES server/test_wire_codec.cpp LIBS morvatek_core)
morvatek_add_test(test_remote_faults SOURCES server/test_remote_faults.cpp LIBS morvatek_gui)
morvatek_add_test(test_remote_e2e SOURCES server/test_remote_e2e.cpp LIBS morvatek_core morvatek_demo)
morvatek_add_test(test_transfer_objects
  SOURCES server/tst_transfer_objects.cpp server/form_helpers.h
  LIBS morvatek_objects)
morvatek_add_test(test_json_form
  SOURCES server/tst_json_form.cpp server/form_helpers.h
  LIBS morvatek_objects)
