# Data set, reader, writer and groups.
target_sources(velkcore PRIVATE
  core/dataset.cpp
  core/reader.cpp
  core/writer.cpp
  core/groups.cpp
  core/selection.cpp
)
# Filtering and missing-data replacement.
include(core/filter_sources.cmake)
