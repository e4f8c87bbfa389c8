target_sources(velkcore PRIVATE
  app/batch/scripted_ui.cpp
  app/batch/group_manager_script.cpp
  app/batch/batch.cpp
)
