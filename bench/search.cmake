# Stock search over a large catalogue: the trigram index against a LIKE scan of the same column.
if(benchmark_FOUND)
  add_executable(bench_search ${CMAKE_CURRENT_LIST_DIR}/bench_search.cpp ${CMAKE_CURRENT_LIST_DIR}/kept_catalogue.cpp)
  target_link_libraries(bench_search PRIVATE morvatek_demo benchmark::benchmark morvatek_strict)
endif()
