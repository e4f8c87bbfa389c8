target_sources(velkcore PRIVATE
  app/batch/scripted_ui.cpp
  app/batch/batch.cpp
)
