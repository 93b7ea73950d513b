morvatek_add_test(tst_memtable SOURCES table/tst_memtable.cpp LIBS morvatek_table)
morvatek_add_test(tst_table_codec SOURCES table/tst_table_codec.cpp LIBS morvatek_table)
morvatek_add_test(tst_table_helpers SOURCES table/tst_table_helpers.cpp LIBS morvatek_table)
