target_sources(velkcore PRIVATE
  app/askvalue.cpp
  app/field_text.cpp
  app/messages.cpp
  app/outfiles.cpp
  app/menu.cpp
  app/settings_table.cpp
  app/startup.cpp
  app/commands/file.cpp
  app/commands/help.cpp
  app/commands/datafile.cpp
  app/commands/import.cpp
  app/forms/import.cpp
  app/commands/datamatrix.cpp
  app/commands/statistics.cpp
  app/commands/similarity.cpp
  app/commands/trees.cpp
  app/commands/amova.cpp
  app/commands/phipt.cpp
  app/commands/mantel.cpp
  app/commands/shannon.cpp
  app/commands/export.cpp
  app/commands/tree_lines.cpp
  app/group_selection.cpp
  app/group_manager.cpp
  app/commands/groups.cpp
  app/commands/consensus.cpp
  app/commands/replicates.cpp
  app/commands/rsupport.cpp
  app/commands/ttests.cpp
  app/views.cpp
  app/commands/views.cpp
  app/run_record.cpp
  app/commands/reproducibility.cpp
  app/commands/quality.cpp
  app/commands/popgen_diversity.cpp
)
# Error rates from replicated samples and clone groups.
target_sources(velkcore PRIVATE app/commands/replicates_clones.cpp)
# Where "&Help" finds the guide.
target_sources(velkcore PRIVATE app/help_document.cpp)
