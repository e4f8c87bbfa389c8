# Tree model, UPGMA, Newick text and neighbour joining.
target_sources(velkcore PRIVATE
  trees/node_table.cpp
  trees/upgma.cpp
  trees/newick.cpp
  trees/nj.cpp
)
