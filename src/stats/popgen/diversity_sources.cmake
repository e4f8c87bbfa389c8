# Population genetics of dominant markers: gene diversity and Fst, private and common bands.
target_sources(velkcore PRIVATE
  stats/popgen/diversity.cpp
  stats/popgen/bands.cpp
)
