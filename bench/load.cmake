# The load tool: concurrent clients, slow and hostile peers, memory of server and client.
if(UNIX)
  add_executable(morvatek_load ${CMAKE_CURRENT_LIST_DIR}/load_tool.cpp ${CMAKE_CURRENT_LIST_DIR}/load_peers.cpp)
  target_link_libraries(morvatek_load PRIVATE morvatek_core morvatek_strict)
  target_compile_definitions(morvatek_load PRIVATE
    MORVATEK_SERVER_BINARY="$<TARGET_FILE:morvatek-server>"
    MORVATEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(morvatek_load morvatek-server)
endif()
