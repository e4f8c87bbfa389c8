# Tests of filtering and missing-data replacement.
velk_add_test(filter_test filter_units_test.cpp filter_commands_test.cpp)
