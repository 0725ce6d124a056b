# The front door: `make run` starts Plicora, `make test` installs what is missing, builds and tests.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan fuzz bench format package install clean

deps:
	bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) fuzz

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPLICORA_SANITIZE=ON -DPLICORA_BUILD_PAGE=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE 'nosan|gui|package|e2e|fuzz'

# The engine's libFuzzer target (clang, with the sanitizers), run for about 30 seconds.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DPLICORA_FUZZ=ON -DPLICORA_SANITIZE=ON \
	  -DPLICORA_BUILD_HOST=OFF -DPLICORA_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --target plicora_engine_fuzz -j $(JOBS)
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure

bench: build
	bash bench/run.sh $(BUILD)

format:
	find engine cli host bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

package: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
