# What the tests share: the in-process server and the scripted faulty peer, fake workstation
# sources, typing Turkish text, the main-window fixture and the modal-dialog driver. Only the
# window fixture needs linking; the rest are headers any test includes as "support/...".
add_library(morvatek_test_support STATIC
  support/main_window_fixture.cpp support/main_window_fixture.h
  support/test_server.h support/fault_server.h support/fake_sources.h support/modal_driver.h
  support/temp_database.h support/typing.h)
target_include_directories(morvatek_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(morvatek_test_support PUBLIC MORVATEK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
target_link_libraries(morvatek_test_support PUBLIC morvatek_app morvatek_demo Qt6::Test
  PRIVATE morvatek_strict)
