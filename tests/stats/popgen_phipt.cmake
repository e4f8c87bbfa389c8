# Tests of pairwise PhiPT, the Mantel test and the coordinates files, against plain computations
# and through the commands; and a check against R's ade4 (amova on each pair) and vegan (mantel),
# in one R process.
velk_add_test(popgen_phipt_test popgen_phipt_test.cpp popgen_mantel_test.cpp
              popgen_phipt_commands_test.cpp)
velk_add_test(popgen_phipt_r_test popgen_phipt_r_test.cpp)
