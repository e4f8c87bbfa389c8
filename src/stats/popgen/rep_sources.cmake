# Error rates from replicated samples and clone groups.
target_sources(velkcore PRIVATE
  stats/popgen/replicates.cpp
  stats/popgen/clones.cpp
)
