target_sources(velkcore PRIVATE
  util/format.cpp
  util/random.cpp
)
