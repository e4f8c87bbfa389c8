# The README's commands. Everything real lives in CMake; this file only strings steps together.
BUILD ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench demo format test-sanitize clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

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
BENCHES += bench_amova

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELK_BENCH=ON -DVELK_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target $(BENCHES)
	@for b in $(BENCHES); do echo "== $$b"; $(BENCH_BUILD)/bench/$$b || exit 1; done

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELK_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)
