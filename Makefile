# The README's commands. Everything real lives in CMake; this file only strings steps together.
BUILD ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)
# Extra CMake options, for example CMAKE_ARGS=-DVELK_WERROR=ON (CI, developers).
CMAKE_ARGS ?=
# Seconds each fuzzer runs in `make fuzz`.
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test bench demo format test-sanitize clean fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  cd examples && ../$(BUILD)/velk; \
	else \
	  echo "No display found (DISPLAY is not set): running the demo script with velk-batch instead."; \
	  cd examples && ../$(BUILD)/velk-batch --seed 1 demo.velk; \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	cd examples && ../$(BUILD)/velk-batch --seed 1 demo.velk

BENCHES = bench_load bench_similarity bench_upgma bench_shannon
BENCHES += bench_replicates
BENCHES += bench_format
BENCHES += bench_import
BENCHES += bench_amova
BENCHES += bench_pcoa
BENCHES += bench_consensus
BENCHES += bench_popgen_diversity
BENCHES += bench_popgen_phipt

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_BENCH=ON -DVELK_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target $(BENCHES)
	@for b in $(BENCHES); do echo "== $$b"; $(BENCH_BUILD)/bench/$$b || exit 1; done

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

FUZZERS = fuzz_reader fuzz_groups fuzz_trees fuzz_script
FUZZERS += fuzz_import_table fuzz_import_report fuzz_import_genalex fuzz_import_structure fuzz_import_fstat
FUZZERS += fuzz_consensus fuzz_nexus

fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELK_FUZZ=ON -DVELK_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)

# The Debian package (CPack) of the normal build, in $(BUILD).
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB
