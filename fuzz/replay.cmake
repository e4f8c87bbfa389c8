# The fuzz harnesses replayed over their seeds and regression inputs as ordinary tests.
set(VELK_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
set(VELK_SEEDS_reader ${PROJECT_SOURCE_DIR}/examples/example.txt ${PROJECT_SOURCE_DIR}/tests/fixtures
                      ${VELK_FUZZ_DIR}/seeds/reader)
set(VELK_SEEDS_groups ${PROJECT_SOURCE_DIR}/examples/example.txt)
set(VELK_SEEDS_trees ${VELK_FUZZ_DIR}/seeds/trees)
set(VELK_SEEDS_script ${PROJECT_SOURCE_DIR}/examples/demo.velk ${VELK_FUZZ_DIR}/seeds/script)
set(VELK_SEEDS_consensus ${VELK_FUZZ_DIR}/seeds/consensus ${VELK_FUZZ_DIR}/seeds/trees)
set(VELK_SEEDS_nexus ${VELK_FUZZ_DIR}/seeds/nexus)
foreach(name reader groups trees script consensus nexus)
  add_executable(replay_${name} ${VELK_FUZZ_DIR}/fuzz_${name}.cpp ${VELK_FUZZ_DIR}/replay_main.cpp)
  target_include_directories(replay_${name} PRIVATE ${VELK_FUZZ_DIR})
  target_link_libraries(replay_${name} PRIVATE velkcore)
  add_test(NAME fuzz_replay_${name}
           COMMAND replay_${name} ${VELK_SEEDS_${name}} ${VELK_FUZZ_DIR}/regressions/${name})
endforeach()
