if(benchmark_FOUND)
  add_executable(bench_table_decode ${CMAKE_CURRENT_LIST_DIR}/table_decode.cpp)
  target_link_libraries(bench_table_decode PRIVATE morvatek_table benchmark::benchmark morvatek_strict)
endif()
