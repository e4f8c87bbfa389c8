target_sources(velkcore PRIVATE
  util/format.cpp
  util/fixed_point.cpp
  util/threads.cpp
  util/large_pages.cpp
  util/random.cpp
  util/safe_file.cpp
  util/private_folder.cpp
  util/memory_need.cpp
  util/text.cpp
  util/sha256.cpp
)

# SHA-256 of the reproducibility record.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
target_link_libraries(velkcore PUBLIC PkgConfig::NETTLE)
