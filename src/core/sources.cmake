# Data set, reader, writer and groups.
target_sources(velkcore PRIVATE
  core/dataset.cpp
)
# Filtering and missing-data replacement.
include(core/filter_sources.cmake)
