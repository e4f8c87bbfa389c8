# Shannon's index, resampling of loci and the bootstrapped Shannon variance.
target_sources(velkcore PRIVATE
  stats/shannon.cpp
  stats/resample.cpp
)
