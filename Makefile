# The build's targets. On a fresh Debian 12 machine without make, ./run and ./test at the top
# install the packages (make included) and then call `make run` and `make test`.
# `make test CXX=clang++` (or any target with CXX=clang++) builds with clang in build-clang/
# and build-asan-clang/, apart from the gcc builds.
ifneq ($(filter clang++%,$(notdir $(CXX))),)
BUILD ?= build-clang
ASAN_BUILD ?= build-asan-clang
COMPILER_FLAGS = -DCMAKE_CXX_COMPILER=$(CXX) -DCMAKE_C_COMPILER=$(subst clang++,clang,$(CXX))
DEPS_FLAGS = --clang
else ifneq ($(origin CXX),default)
COMPILER_FLAGS = -DCMAKE_CXX_COMPILER=$(CXX)
endif
BUILD ?= build
ASAN_BUILD ?= build-asan
# ccache hashes paths relative to the checkout, so every clone and worktree shares one cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test test-clang run test-sanitize bench fuzz fuzz-run clean

deps:
	./tools/install-deps.sh $(DEPS_FLAGS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(COMPILER_FLAGS) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The end-to-end checks wait far more than they work, each on a virtual display of its own: they
# run with twice the jobs of the other suites, after them.
E2E_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir $(BUILD) --output-on-failure -j $(E2E_JOBS) -L e2e

# Everything built again with clang (whose warnings differ from gcc's, all errors here) and every
# test but the end-to-end ones, which `make test` runs against the same sources; CI runs both.
CLANG_BUILD ?= build-clang
test-clang:
	$(MAKE) build CXX=clang++ BUILD=$(CLANG_BUILD)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS) -LE e2e

# Only what the program needs: the program, its libraries and the driver that makes the sample.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target pagewick pw_driver
	./tools/run.sh $(BUILD)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPW_SANITIZE=ON -DPW_BUILD_BENCH=OFF $(COMPILER_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:suppressions=$(CURDIR)/tools/ubsan_suppressions.txt \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The benchmarks that show windows are built into bin/, beside the desktop's shared library.
bench: build
	@for b in $(BUILD)/bench/*_bench $(BUILD)/bin/*_bench; do echo "== $$b"; $$b; done

# The libFuzzer targets of tests/fuzz, always with clang, in their own build folder; never part
# of `make test`. `make fuzz-run` runs each for FUZZ_SECONDS from its seed corpus.
fuzz:
	./tools/install-deps.sh --clang
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DPW_FUZZ=ON -DPW_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target pw_fuzzers

fuzz-run: fuzz
	./tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
