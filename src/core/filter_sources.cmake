target_sources(velkcore PRIVATE
  core/filter.cpp
)
