# Pairwise PhiPT, the Mantel test and the coordinates files it reads.
target_sources(velkcore PRIVATE
  stats/popgen/phipt.cpp
  stats/popgen/mantel.cpp
  stats/popgen/coordinates.cpp
)
