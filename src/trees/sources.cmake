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
# Replicate series run on several threads.
find_package(Threads REQUIRED)
target_link_libraries(velkcore PUBLIC Threads::Threads)
# Tree lines read for drawing, and their layout.
target_sources(velkcore PRIVATE trees/tree_shape.cpp)
