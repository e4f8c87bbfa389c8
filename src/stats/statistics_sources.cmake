target_sources(velkcore PRIVATE
  stats/statistics.cpp
)
