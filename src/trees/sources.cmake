# Tree model, UPGMA, Newick text and neighbour joining.
target_sources(velkcore PRIVATE
  trees/node_table.cpp
  trees/upgma.cpp
  trees/newick.cpp
  trees/nj.cpp
  trees/consensus.cpp
  trees/replicates.cpp
  trees/rsupport.cpp
)
# The pair pass's means in vector lanes, built for AVX2 alone and chosen at run time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  target_sources(velkcore PRIVATE trees/upgma_pass_avx2.cpp)
  set_source_files_properties(trees/upgma_pass_avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
  set_source_files_properties(trees/upgma.cpp PROPERTIES COMPILE_DEFINITIONS VELK_X86_KERNELS)
endif()
# Replicate series run on several threads.
find_package(Threads REQUIRED)
target_link_libraries(velkcore PUBLIC Threads::Threads)
# Tree lines read for drawing, and their layout.
target_sources(velkcore PRIVATE trees/tree_shape.cpp)
# Exact ties of UPGMA over quotients of counts: rationals from GMP.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMPXX REQUIRED IMPORTED_TARGET gmpxx)
target_link_libraries(velkcore PUBLIC PkgConfig::GMPXX)
