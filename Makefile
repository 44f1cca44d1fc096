# make run   - build the program and run it in the current directory
# make test  - build with the sanitizers and run every test through CTest
# make bench - build and run the benchmarks

JOBS ?= $(shell nproc)
RUN_DIR := $(CURDIR)

.PHONY: run build test bench format clean

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMROVEX_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS) --target tamrovex

run: build
	cd "$(RUN_DIR)" && "$(CURDIR)/build/tamrovex"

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
