# Orders of 50 lines sent by 1, 4 and 16 customers at once against the reference server, against
# the same clients reading their basket in the same run; every order is checked in the database.
if(benchmark_FOUND)
  add_executable(bench_order ${CMAKE_CURRENT_LIST_DIR}/bench_order.cpp)
  target_include_directories(bench_order PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_order PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(bench_order PRIVATE morvatek_gui morvatek_demo Qt6::Test benchmark::benchmark morvatek_strict)
endif()
