if(benchmark_FOUND)
  add_executable(bench_money ${CMAKE_CURRENT_LIST_DIR}/bench_money.cpp)
  target_link_libraries(bench_money PRIVATE morvatek_money benchmark::benchmark morvatek_strict)
endif()
