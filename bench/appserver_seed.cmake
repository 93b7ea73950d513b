# Demo seed of a large catalogue, against a bare insert of as many rows in the same run.
if(benchmark_FOUND)
  add_executable(bench_appserver_seed ${CMAKE_CURRENT_LIST_DIR}/appserver_seed.cpp)
  target_link_libraries(bench_appserver_seed PRIVATE morvatek_demo benchmark::benchmark morvatek_strict)
endif()
