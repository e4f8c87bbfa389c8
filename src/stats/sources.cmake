# Similarity, average similarity and statistics.
target_sources(velkcore PRIVATE
  stats/frequencies.cpp
)
# Shannon's index and resampling.
include(stats/shannon_sources.cmake)
