# Data set, reader, writer and groups.
target_sources(velkcore PRIVATE
  core/dataset.cpp
  core/reader.cpp
  core/writer.cpp
  core/groups.cpp
  core/selection.cpp
  core/profiles.cpp
)
# Filtering and missing-data replacement.
include(core/filter_sources.cmake)
# Importers of other programs' files.
include(core/import/sources.cmake)
