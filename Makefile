# Morva: the two everyday commands are `make run` and `make test`.
JOBS        ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR    := build/test
REPLAY_DIR  := build/replay
BENCH_DIR   := build/bench
FUZZ_DIR    := build/fuzz
FUZZ_SECONDS ?= 60

# A new build folder gets the Ninja generator, which compiles each library
# while the ones it links to are still being built; a folder made earlier
# keeps the generator it has.
# (Asked as the recipe runs: `deps` may just have installed it.)
generator = $$(test -f $(1)/CMakeCache.txt || ! command -v ninja >/dev/null || echo -G Ninja)

.PHONY: all deps run build test bench fuzz clean

all: build

deps:
	@./scripts/install-deps.sh

build: deps
	cmake -S . -B $(RELEASE_DIR) $(call generator,$(RELEASE_DIR)) -DCMAKE_BUILD_TYPE=Release -DMORVA_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/bin/morva

# The fuzz corpora replay twice: in the test build, and built by clang, whose
# undefined-behaviour checks see an index that wraps as an unsigned offset
# (GCC's take it for a negative one).
test: deps
	cmake -S . -B $(TEST_DIR) $(call generator,$(TEST_DIR)) -DCMAKE_BUILD_TYPE=Debug -DMORVA_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	CC=clang CXX=clang++ cmake -S . -B $(REPLAY_DIR) $(call generator,$(REPLAY_DIR)) -DCMAKE_BUILD_TYPE=Debug \
	  -DMORVA_SANITIZE=ON -DMORVA_TESTS=OFF -DMORVA_FUZZ_REPLAY=ON
	cmake --build $(REPLAY_DIR) -j $(JOBS) --target fuzz_replays
	./scripts/run-tests.sh $(TEST_DIR) --replay $(REPLAY_DIR)

bench:
	@./scripts/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) $(call generator,$(BENCH_DIR)) -DCMAKE_BUILD_TYPE=Release -DMORVA_TESTS=OFF -DMORVA_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	./scripts/run-benches.sh $(BENCH_DIR)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(call generator,$(FUZZ_DIR)) -DCMAKE_BUILD_TYPE=Debug -DMORVA_FUZZ=ON -DMORVA_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	./scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf build
