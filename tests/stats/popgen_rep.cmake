# Error rates from replicated samples and clone groups: the computations against plain
# references, and both commands end to end.
velk_add_test(popgen_rep_test popgen_replicates_test.cpp popgen_clones_test.cpp
              popgen_rep_commands_test.cpp)
