# Similarity, minimum/maximum/average similarity.
target_sources(velkcore PRIVATE
  stats/frequencies.cpp
  stats/pair_counts.cpp
  stats/pair_counts_generic.cpp
  stats/similarity.cpp
  stats/matrix_text.cpp
  stats/matrix_values.cpp
  stats/average.cpp
)
# Pair-count kernels for newer processors, each file built for its instruction set alone and
# chosen at run time (stats/pair_counts.cpp), so the program still runs on an older processor.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  target_sources(velkcore PRIVATE
    stats/pair_counts_popcnt.cpp
    stats/pair_counts_avx2.cpp
    stats/pair_counts_avx512.cpp
    stats/quotients_fma.cpp
    stats/quotients_avx512.cpp
  )
  set_source_files_properties(stats/pair_counts_popcnt.cpp PROPERTIES COMPILE_OPTIONS "-mpopcnt")
  set_source_files_properties(stats/pair_counts_avx2.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx2;-mpopcnt")
  set_source_files_properties(stats/pair_counts_avx512.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx512f;-mavx512vpopcntdq;-mpopcnt")
  set_source_files_properties(stats/quotients_fma.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma")
  set_source_files_properties(stats/quotients_avx512.cpp PROPERTIES COMPILE_OPTIONS
                              "-mavx512f;-mavx512vl")
  set_source_files_properties(stats/pair_counts.cpp stats/similarity.cpp PROPERTIES
                              COMPILE_DEFINITIONS VELK_X86_KERNELS)
endif()
# Matrix, frequency and missing-data statistics.
include(stats/statistics_sources.cmake)
# Shannon's index and resampling.
include(stats/shannon_sources.cmake)
# AMOVA and its permutation tests.
include(stats/amova_sources.cmake)
# Shannon t-tests between groups.
include(stats/ttest_sources.cmake)
# Principal coordinates.
include(stats/pcoa_sources.cmake)
# Pairwise PhiPT and the Mantel test.
include(stats/popgen/phipt_sources.cmake)
# Data-quality report.
target_sources(velkcore PRIVATE stats/data_quality.cpp)
# Gene diversity and Fst, private and common bands.
include(stats/popgen/diversity_sources.cmake)
# Error rates from replicated samples and clone groups.
include(stats/popgen/rep_sources.cmake)
