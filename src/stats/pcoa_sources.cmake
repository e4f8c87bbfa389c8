# Principal coordinates: Eigen for the matrices, Spectra (headers only) for the Lanczos solver.
find_package(Eigen3 REQUIRED NO_MODULE)
find_path(VELK_SPECTRA_INCLUDE Spectra/SymEigsSolver.h REQUIRED)
target_sources(velkcore PRIVATE stats/pcoa.cpp)
target_include_directories(velkcore PRIVATE ${VELK_SPECTRA_INCLUDE})
target_link_libraries(velkcore PRIVATE Eigen3::Eigen)
