# Tests of Shannon's index, the resampling of loci, the bootstrap and their commands.
velk_add_test(shannon_test shannon_test.cpp shannon_resample_test.cpp shannon_commands_test.cpp)
