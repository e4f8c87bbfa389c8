target_sources(velkcore PRIVATE
  core/dataset.cpp
)
