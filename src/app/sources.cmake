target_sources(velkcore PRIVATE
  app/askvalue.cpp
  app/debug_boxes.cpp
  app/messages.cpp
  app/outfiles.cpp
  app/menu.cpp
  app/settings_table.cpp
  app/startup.cpp
  app/commands/file.cpp
  app/commands/help.cpp
  app/commands/datafile.cpp
  app/commands/datamatrix.cpp
  app/commands/statistics.cpp
  app/commands/similarity.cpp
  app/commands/trees.cpp
  app/commands/amova.cpp
  app/commands/shannon.cpp
)
