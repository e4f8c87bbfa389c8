# Principal coordinates: Eigen for the matrices; the block Krylov solver and its product kernel.
find_package(Eigen3 REQUIRED NO_MODULE)
target_sources(velkcore PRIVATE stats/pcoa.cpp stats/block_krylov.cpp stats/panel_product.cpp)
target_link_libraries(velkcore PRIVATE Eigen3::Eigen)
# Multiply-adds fused where the processor can: faster, and no less accurate. The wide vectors
# never cross a call (their helpers are always inlined), so the note on their calling convention
# does not apply.
set_source_files_properties(stats/panel_product.cpp PROPERTIES COMPILE_OPTIONS
                            "-ffp-contract=fast;-Wno-psabi")
