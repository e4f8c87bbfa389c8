# The importers of other programs' files (tables, marker reports, GenAlEx, Structure, FSTAT).
target_sources(velkcore PRIVATE
  core/import/import.cpp
  core/import/import_common.cpp
  core/import/import_table.cpp
  core/import/import_report.cpp
  core/import/import_genalex.cpp
  core/import/import_structure.cpp
  core/import/import_fstat.cpp
)
