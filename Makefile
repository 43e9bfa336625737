# KORVELIN: the two set-up commands are `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
SOAK_COMMANDS ?= 100000
CMAKE ?= cmake
RUN_CLANG_TIDY ?= run-clang-tidy
PREFIX ?= /usr/local

.PHONY: all packages test-packages configure build run test test-plain test-sanitize test-robust lint \
        install package fuzz soak bench format format-check test-load clean

all: build

# The Debian packages of tools/debian-packages.txt, installed where missing: each target names
# the groups of the list it needs.
packages:
	sh tools/ensure-packages.sh build

test-packages:
	sh tools/ensure-packages.sh build test fuzz

# Extra CMake settings for every build, for example CMAKE_ARGS=-DKORVELIN_WERROR=ON (CI).
CMAKE_ARGS ?=

configure: packages
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	$(CMAKE) --build build -j $(JOBS)

# Only the program: the test suite is built by `make test`.
run: configure
	$(CMAKE) --build build -j $(JOBS) --target korvelin
	mkdir -p work
	cd work && ../build/korvelin

test: test-plain test-sanitize test-robust

# PREFIX/bin/korvelin, stripped, its data files in PREFIX/share/korvelin and its manual page;
# the build in build/ is configured for PREFIX, the data folder the program searches last.
# DESTDIR stages.
install: packages
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)
	$(CMAKE) --build build -j $(JOBS) --target korvelin
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build --strip

# A Debian package of a release build for /usr, in build-package/.
package: packages
	sh tools/ensure-packages.sh package
	$(CMAKE) -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
	$(CMAKE) --build build-package -j $(JOBS) --target korvelin
	cd build-package && cpack -G DEB

test-plain: test-packages build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize: test-packages
	$(CMAKE) -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORVELIN_SANITIZE=ON $(CMAKE_ARGS)
	$(CMAKE) --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# The plain suite RUNS times in a row (default 20) with a CPU burner on every core.
RUNS ?= 20
test-load: test-packages build
	bash tools/test-under-load.sh build $(RUNS)

# Short versions of the fuzzing and the soak run, part of `make test`.
test-robust: test-packages build
	FUZZ_SECONDS=3 FUZZ_BUILD_JOBS=$(JOBS) bash fuzz/run.sh
	python3 soak/soak.py --korvelin build/korvelin --commands 5000

# clang-tidy with the checks of .clang-tidy over every source file of src/, in parallel, from
# the build's compile_commands.json; any finding fails. The compiler's warnings are the
# build's to report: a build with every warning an error (CI) would make clang's own warnings,
# and GCC's options it does not know, errors here.
lint: build
	sh tools/ensure-packages.sh lint
	$(RUN_CLANG_TIDY) -p build -quiet -j $(JOBS) -extra-arg=-Wno-error '$(CURDIR)/src/' \
	  >build/lint.log 2>&1 || \
	  { grep -v '^clang-tidy\|^[0-9]* warnings\? generated' build/lint.log; exit 1; }

fuzz:
	sh tools/ensure-packages.sh build fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUILD_JOBS=$(JOBS) bash fuzz/run.sh

soak: build
	python3 soak/soak.py --korvelin build/korvelin --commands $(SOAK_COMMANDS)

bench: packages
	sh tools/ensure-packages.sh bench
	$(CMAKE) -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKORVELIN_MICRO_BENCH=ON
	$(CMAKE) --build build-release -j $(JOBS) --target korvelin korvelin_micro
	build-release/bench/micro/korvelin_micro --benchmark_min_time=0.2
	cc -O2 -o build-release/limit bench/limit.c -lm
	python3 bench/bench.py build-release/korvelin build-release/limit build-release/bench
	python3 bench/net_bench.py build-release/korvelin build-release/bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp' '*.c' ':!bench/limit.c')

# Every tracked source formatted as .clang-format says; any difference fails (bench/limit.c is
# the measure of speed, kept as it was given).
format-check: test-packages
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.hpp' '*.c' ':!bench/limit.c')

clean:
	rm -rf build build-sanitize build-release build-fuzz build-package
