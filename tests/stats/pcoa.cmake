velk_add_test(pcoa_test pcoa_test.cpp)
find_package(Eigen3 REQUIRED NO_MODULE)
target_link_libraries(pcoa_test PRIVATE Eigen3::Eigen)
