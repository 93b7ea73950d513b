# A quick order from paste to basket against the reference server, split into its phases, against
# one SepetEkle call per line in the same run.
if(benchmark_FOUND)
  add_executable(bench_quick_order ${CMAKE_CURRENT_LIST_DIR}/bench_quick_order.cpp)
  target_include_directories(bench_quick_order PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(bench_quick_order PRIVATE MORVATEK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(bench_quick_order PRIVATE morvatek_quickorder morvatek_demo Qt6::Test benchmark::benchmark
    morvatek_strict)
endif()
