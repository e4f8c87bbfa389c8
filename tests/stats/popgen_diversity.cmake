# Tests of gene diversity, Fst and band patterns: the computation against plain references and
# the two commands end to end.
velk_add_test(popgen_diversity_test popgen_diversity_test.cpp popgen_commands_test.cpp)
