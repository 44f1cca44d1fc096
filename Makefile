# make run   - install what the build needs (Debian), build the program, run it here
# make test  - install what the tests need (Debian), build with the sanitizers, run every test
# make bench - build and run the benchmarks
# make fuzz  - build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make tidy  - run the checks of .clang-tidy over src/ (clang-tidy 14)
# make includes - check that every file of src/ and tests/ includes the standard headers it uses
#              (clang-tidy 17 or later: Debian 13; .ci/debian13.sh runs it there)
# make install [PREFIX=/usr/local] [DESTDIR=] - install the program and its man page

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
RUN_DIR := $(CURDIR)
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run build test bench fuzz tidy includes install format clean

build:
	bash tests/install_deps.sh build
	cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMROVEX_TESTS=OFF >/dev/null
	cmake --build "$(BUILD_DIR)" -j $(JOBS) --target tamrovex

run: build
	cd "$(RUN_DIR)" && "$(abspath $(BUILD_DIR))/tamrovex"

# PREFIX=~/.local works also where the shell leaves the ~ alone.
install: build
	DESTDIR="$(DESTDIR)" cmake --install "$(BUILD_DIR)" --prefix "$(patsubst ~/%,$(HOME)/%,$(PREFIX))"

test:
	bash tests/install_deps.sh test
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTAMROVEX_SANITIZE=ON -DTAMROVEX_TESTS=ON -DTAMROVEX_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	status=0; (cd build-test && ctest --output-on-failure -j $(JOBS)) || status=$$?; \
	bash tests/skip_reasons.sh build-test; exit $$status

bench:
	bash tests/install_deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAMROVEX_TESTS=OFF -DTAMROVEX_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	bash bench/run.sh build-bench

fuzz:
	bash tests/install_deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTAMROVEX_FUZZ=ON -DTAMROVEX_TESTS=OFF -DTAMROVEX_WERROR=ON >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	bash tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

tidy:
	bash tests/install_deps.sh tidy
	bash tests/clang_tidy.sh build-tidy

# Configured only: clang-tidy reads the compile commands, nothing is built.
includes:
	bash tests/install_deps.sh test includes
	cmake -S . -B build-includes -DCMAKE_BUILD_TYPE=Debug -DTAMROVEX_TESTS=ON >/dev/null
	bash tests/check_includes.sh build-includes

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-test build-bench build-fuzz build-tidy build-includes
