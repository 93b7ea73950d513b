morvatek_add_test(tst_grid_model SOURCES grid/tst_grid_model.cpp grid/grid_fixture.h LIBS morvatek_grid)
morvatek_add_test(tst_data_grid SOURCES grid/tst_data_grid.cpp grid/grid_fixture.h LIBS morvatek_grid)
morvatek_add_test(tst_grid_export SOURCES grid/tst_grid_export.cpp grid/grid_fixture.h LIBS morvatek_grid morvatek_gui)

# Not a test: a window with the grid over a small stock list, for screenshots.
add_executable(grid_demo grid/grid_demo.cpp)
target_link_libraries(grid_demo PRIVATE morvatek_grid morvatek_strict)
