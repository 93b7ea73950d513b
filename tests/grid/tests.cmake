morvatek_add_test(tst_grid_model SOURCES grid/tst_grid_model.cpp grid/grid_fixture.h LIBS morvatek_grid)
morvatek_add_test(tst_data_grid SOURCES grid/tst_data_grid.cpp grid/grid_fixture.h LIBS morvatek_grid)
morvatek_add_test(tst_grid_export SOURCES grid/tst_grid_export.cpp grid/grid_fixture.h LIBS morvatek_grid morvatek_gui)
