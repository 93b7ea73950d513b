# The shared widgets and the one data grid with its export.
morvatek_add_test(tst_shared_widgets SOURCES ui/tst_shared_widgets.cpp LIBS morvatek_gui)
morvatek_add_test(tst_grid_model SOURCES ui/grid/tst_grid_model.cpp ui/grid/grid_fixture.h LIBS morvatek_grid)
morvatek_add_test(tst_data_grid SOURCES ui/grid/tst_data_grid.cpp ui/grid/grid_fixture.h
  LIBS morvatek_grid)
morvatek_add_test(tst_grid_export SOURCES ui/grid/tst_grid_export.cpp ui/grid/grid_fixture.h
  LIBS morvatek_grid morvatek_gui)

# Not a test: a window with the grid over a small stock list, for screenshots.
add_executable(grid_demo ui/grid/grid_demo.cpp)
target_link_libraries(grid_demo PRIVATE morvatek_grid morvatek_strict)

# The background-task helper every window uses.
morvatek_add_test(tst_background_task SOURCES ui/tst_background_task.cpp LIBS morvatek_table Qt6::Concurrent)
