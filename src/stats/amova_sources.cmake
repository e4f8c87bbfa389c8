# AMOVA: distances, the hierarchy from the groups, the variance table and its permutation tests
# (spread over every core).
find_package(Threads REQUIRED)
target_sources(velkcore PRIVATE
  stats/amova.cpp
  stats/amova_design.cpp
)
target_link_libraries(velkcore PUBLIC Threads::Threads)
