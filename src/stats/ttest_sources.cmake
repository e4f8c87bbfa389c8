# Shannon t-tests between groups.
target_sources(velkcore PRIVATE stats/ttest.cpp)
