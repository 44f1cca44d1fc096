# make run   - build the program and run it in the current directory
# make test  - build with the sanitizers and run every test through CTest
# make bench - build and run the benchmarks
# make install [PREFIX=/usr/local] [DESTDIR=] - install the program and its man page

JOBS ?= $(shell nproc)
RUN_DIR := $(CURDIR)
BUILD_DIR ?= build
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run build test bench install format clean

build:
	cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMROVEX_TESTS=OFF >/dev/null
	cmake --build "$(BUILD_DIR)" -j $(JOBS) --target tamrovex

run: build
	cd "$(RUN_DIR)" && "$(abspath $(BUILD_DIR))/tamrovex"

# PREFIX=~/.local works also where the shell leaves the ~ alone.
install: build
	DESTDIR="$(DESTDIR)" cmake --install "$(BUILD_DIR)" --prefix "$(patsubst ~/%,$(HOME)/%,$(PREFIX))"

test:
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DTAMROVEX_SANITIZE=ON -DTAMROVEX_TESTS=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTAMROVEX_TESTS=OFF -DTAMROVEX_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)
	bash bench/run.sh build-bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-test build-bench
