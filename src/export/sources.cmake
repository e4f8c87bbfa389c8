target_sources(velkcore PRIVATE
  export/export_common.cpp
  export/nexus.cpp
  export/popgen.cpp
  export/band_matrix.cpp
  export/hindex.cpp
)
