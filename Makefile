# KVT: `make run` and `make test` are all the set-up a fresh Debian 12 machine needs.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CLANG_FORMAT ?= clang-format-14

.PHONY: all deps build run test bench format clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@python3 scripts/check-layers
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)

# The house style (.clang-format) on every tracked C and C++ source.
format:
	@command -v $(CLANG_FORMAT) >/dev/null || { echo "make format needs $(CLANG_FORMAT) (apt-get install clang-format-14)" >&2; exit 1; }
	@git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 $(CLANG_FORMAT) -i

clean:
	rm -rf $(BUILD) build-asan build-tsan build-fuzz
