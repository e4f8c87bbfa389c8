# Tree model, UPGMA, Newick text and neighbour joining.
target_sources(velkcore PRIVATE
  trees/node_table.cpp
  trees/upgma.cpp
  trees/newick.cpp
  trees/nj.cpp
)
# Tree lines read for drawing, and their layout.
target_sources(velkcore PRIVATE trees/tree_shape.cpp)
