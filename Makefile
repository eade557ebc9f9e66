# A thin wrapper over CMake. `make run` and `make test` install what is missing first.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
DEMO       := $(BUILD)/fixtures/demo.img
CTEST_ARGS ?= --output-on-failure -j $(JOBS)

# The CMake builds run make again below this one; their "Entering directory" lines are noise.
MAKEFLAGS += --no-print-directory

# A new build folder is made for Ninja, which keeps every core busy across the layers'
# libraries; a folder made before keeps the generator it was made with.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

# The sanitizer build: clang, AddressSanitizer and UndefinedBehaviorSanitizer over the whole
# suite, and the fuzz targets in the same build.
SAN_CONFIGURE = cmake -S . -B $(SAN_BUILD) $(call generator,$(SAN_BUILD)) -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null

.PHONY: all build deps run test package sanitize fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build:
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: deps build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/velmora $(DEMO); \
	else \
	  echo "No desktop session here (DISPLAY and WAYLAND_DISPLAY are unset), so this is what"; \
	  echo "Velmora finds on the demo volume, from its command-line companion:"; \
	  echo; \
	  $(BUILD)/bin/velmora-cli scan $(DEMO); \
	fi

test: deps build
	@cd $(BUILD) && ctest $(CTEST_ARGS)

# The Debian package, $(BUILD)/velmora_VERSION_ARCH.deb.
package: deps build
	@cd $(BUILD) && cpack -G DEB

sanitize: deps
	@$(SAN_CONFIGURE)
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan-suppressions.txt \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest $(CTEST_ARGS)

# Builds the libFuzzer targets in the sanitizer build (after `make sanitize` they are built
# already), then runs each target for FUZZ_SECONDS; any finding fails. Corpora grow in
# $(SAN_BUILD)/fuzz-corpus/.
fuzz: deps
	@$(SAN_CONFIGURE)
	@cmake --build $(SAN_BUILD) -j $(JOBS) --target velmora_fuzz
	@bash tests/fuzz/run-fuzzers.sh $(SAN_BUILD) $(FUZZ_SECONDS)

# Its own build without the tests: only the benchmarks and the programs they time.
bench: deps
	@cmake -S . -B $(BENCH_BUILD) $(call generator,$(BENCH_BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash bench/run.sh $(BENCH_BUILD)

clean:
	@rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)
