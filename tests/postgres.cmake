# The server's tests run a second time against PostgreSQL: CTest's fixture starts a throw-away
# cluster (scripts/pg-cluster.sh) before the first of them and stops it after the last; each test
# server makes a fresh database in it (support/test_database.h). Without PostgreSQL installed the
# fixture reports itself skipped and so does every variant ("PostgreSQL is not available").
set(pg_url_file ${CMAKE_BINARY_DIR}/postgres-test-cluster.url)
add_test(NAME postgres_cluster_start COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh start ${pg_url_file})
add_test(NAME postgres_cluster_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh stop ${pg_url_file})
set_tests_properties(postgres_cluster_start PROPERTIES FIXTURES_SETUP postgres SKIP_RETURN_CODE 3 TIMEOUT 120)
set_tests_properties(postgres_cluster_stop PROPERTIES FIXTURES_CLEANUP postgres TIMEOUT 60)

function(morvatek_add_postgres_variant name)
  add_test(NAME ${name}_pg COMMAND ${name})
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;MORVATEK_TEST_PG=${pg_url_file}"
    FIXTURES_REQUIRED postgres
    SKIP_REGULAR_EXPRESSION "PostgreSQL is not available"
    TIMEOUT 600)
endfunction()

foreach(t tst_appserver_database tst_appserver_seed tst_appserver_methods tst_balon_getir tst_srvcat_methods
    tst_srvbask_methods tst_appserver_dispatch tst_appserver_peers tst_info_methods tst_sales_methods
    tst_appserver_sessions tst_appserver_access tst_history_methods tst_storage tst_deployment
    tst_quick_order_methods tst_mail_delivery tst_stock_search)
  morvatek_add_postgres_variant(${t})
endforeach()

# A server whose PostgreSQL connections break, and a database that restarts or goes away: only on
# PostgreSQL (it starts a second throw-away cluster of its own for the restart).
add_executable(tst_pg_reconnect appserver/tst_pg_reconnect.cpp)
target_link_libraries(tst_pg_reconnect PRIVATE morvatek_core morvatek_demo Qt6::Test morvatek_strict)
target_include_directories(tst_pg_reconnect PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(tst_pg_reconnect PRIVATE MORVATEK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
  MORVATEK_PG_CLUSTER_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh")
morvatek_add_postgres_variant(tst_pg_reconnect)
