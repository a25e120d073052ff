# make run   - install what is missing, build, make the demo data, start the game
# make installer - the same, then start the installer from the demo CD
# make screen SCREEN=ID - the same, then enter the game's screen ID (110,
#              the main menu, by default) through tools/screenrun
# make test  - install what is missing, build with sanitizers, run every test
#              (each test program in shards, each shard one shuffled process,
#              side by side; see scripts/run-tests)
# make bench - build optimised and run the benchmarks
# make fuzz  - build the fuzz targets with libFuzzer and run each for
#              FUZZ_SECONDS from its corpus under build/fuzz/corpus/
# make bench-smoke, make fuzz-smoke - the same builds, each benchmark run
#              at minimal time and each fuzz target for 2 seconds (CI)

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TESTDIR := build/test
BENCHDIR:= build/bench
FUZZDIR := build/fuzz
DEMO    := build/demo
RUNARGS ?=
SCREEN  ?= 110
FUZZ_SECONDS ?= 10

# The compiler cache, when there is one: paths below the checkout count as
# relative, so that checkouts in other folders share what is compiled.
CCACHE  := $(shell command -v ccache 2>/dev/null)
LAUNCH  := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps run installer screen test bench bench-build bench-smoke fuzz fuzz-build fuzz-smoke demo clean

all: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_TESTS=OFF $(LAUNCH) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

deps:
	@scripts/install-deps

demo: all
	@if [ -x $(RELEASE)/tools/mkdemo ]; then $(RELEASE)/tools/mkdemo $(DEMO); fi

run: demo
	@scripts/run-program $(RELEASE) $(DEMO) $(RUNARGS)

installer: demo
	@scripts/run-installer $(RELEASE) $(DEMO) $(RUNARGS)

screen: demo
	@scripts/run-screen $(RELEASE) $(DEMO) $(SCREEN) $(RUNARGS)

# The window tests run programs on a virtual display (Xvfb) and press their
# keys with xdotool.
test:
	@scripts/install-deps xvfb xdotool
	cmake -S . -B $(TESTDIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DORVIK_SANITIZE=ON $(LAUNCH) >/dev/null
	cmake --build $(TESTDIR) -j $(JOBS)
	scripts/run-tests $(TESTDIR) $(JOBS)

bench-build: deps
	cmake -S . -B $(BENCHDIR) -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF -DORVIK_BENCH=ON $(LAUNCH) >/dev/null
	cmake --build $(BENCHDIR) -j $(JOBS) --target benchmarks

bench: bench-build
	scripts/bench-run $(BENCHDIR)

bench-smoke: bench-build
	scripts/bench-run $(BENCHDIR) --benchmark_min_time=0.01

# libFuzzer and the sanitizer run-times come with clang's run-time package,
# which a plain clang install leaves out.
fuzz-build:
	@scripts/install-deps clang libclang-rt-dev
	CXX=clang++ CC=clang cmake -S . -B $(FUZZDIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_TESTS=OFF -DORVIK_FUZZ=ON -DORVIK_SANITIZE=ON $(LAUNCH) >/dev/null
	cmake --build $(FUZZDIR) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	scripts/fuzz-run $(FUZZDIR) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/fuzz-run $(FUZZDIR) 2

clean:
	rm -rf build
