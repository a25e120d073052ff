# make run   - install what is missing, build, make the demo data, start the game
# make test  - install what is missing, build with sanitizers, run every test
#              (each test program in shards, each shard one shuffled process,
#              side by side; see scripts/run-tests)
# make bench - build optimised and run the benchmarks
# make fuzz  - build the fuzz targets with libFuzzer and run each briefly

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TESTDIR := build/test
BENCHDIR:= build/bench
FUZZDIR := build/fuzz
DEMO    := build/demo
RUNARGS ?=

# The compiler cache, when there is one: paths below the checkout count as
# relative, so that checkouts in other folders share what is compiled.
CCACHE  := $(shell command -v ccache 2>/dev/null)
LAUNCH  := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: all deps run test bench fuzz demo clean

all: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_TESTS=OFF $(LAUNCH) >/dev/null
	cmake --build $(RELEASE) -j $(JOBS)

deps:
	@scripts/install-deps

demo: all
	@if [ -x $(RELEASE)/tools/mkdemo ]; then $(RELEASE)/tools/mkdemo $(DEMO); fi

run: demo
	@scripts/run-program $(RELEASE) $(DEMO) $(RUNARGS)

test: deps
	cmake -S . -B $(TESTDIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DORVIK_SANITIZE=ON $(LAUNCH) >/dev/null
	cmake --build $(TESTDIR) -j $(JOBS)
	scripts/run-tests $(TESTDIR) $(JOBS)

bench: deps
	cmake -S . -B $(BENCHDIR) -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF -DORVIK_BENCH=ON $(LAUNCH) >/dev/null
	cmake --build $(BENCHDIR) -j $(JOBS)
	@for b in $(BENCHDIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || true; done

# libFuzzer and the sanitizer run-times come with clang's run-time package,
# which a plain clang install leaves out.
fuzz:
	@scripts/install-deps clang libclang-rt-dev
	CXX=clang++ CC=clang cmake -S . -B $(FUZZDIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_TESTS=OFF -DORVIK_FUZZ=ON -DORVIK_SANITIZE=ON $(LAUNCH) >/dev/null
	cmake --build $(FUZZDIR) -j $(JOBS)
	@for f in $(FUZZDIR)/fuzz/fuzz_*; do [ -x "$$f" ] && echo "== $$f" && "$$f" -max_total_time=10 -rss_limit_mb=2048 || exit 1; done

clean:
	rm -rf build
