# Similarity, minimum/maximum/average similarity.
target_sources(velkcore PRIVATE
  stats/frequencies.cpp
)
# Matrix, frequency and missing-data statistics.
include(stats/statistics_sources.cmake)
# Shannon's index and resampling.
include(stats/shannon_sources.cmake)
