# Tests of AMOVA: the computation, the hierarchy from the groups and the command; and a check
# against R's ade4 (one R process).
velk_add_test(amova_test amova_test.cpp amova_design_test.cpp amova_commands_test.cpp)
velk_add_test(amova_r_test amova_r_test.cpp)
