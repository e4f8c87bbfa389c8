target_sources(velkcore PRIVATE
  util/bytes.cpp
  util/format.cpp
  util/random.cpp
  util/text.cpp
)
