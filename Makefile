# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 or 13 machine; `make run` needs
# only what building and running need (tools/packages.txt), the test and
# benchmark targets also what testing needs (tools/packages-test.txt).
#
# Each set of options has a build folder of its own, so that none leaks into
# another: `build/` the program alone (run, package), `build-test/` the
# program and the tests with warnings as errors, as CI builds them,
# `build-bench/` the program and the benchmarks, `build-asan/` the unit and
# widget tests under the sanitizers.
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . --log-level=WARNING
PROGRAM_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DVELTRANO_SANITIZE=OFF -DVELTRANO_TESTS=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
TEST_OPTIONS = -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON

.PHONY: build run test test-build test-deps test-unit test-widgets test-e2e test-sanitize soak \
        test-debian13 bench package clean

# Configured on every build, which takes a fraction of a second, so that the
# folder always holds this option set whatever configured it before.
build:
	@test -f "$(BUILD_DIR)/Makefile" || sh tools/install-deps packages.txt
	@$(CONFIGURE) -B "$(BUILD_DIR)" $(PROGRAM_OPTIONS) -DVELTRANO_BENCH=OFF $(CMAKE_FLAGS)
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

run: build
	"$(BUILD_DIR)/veltrano"

test-deps:
	@sh tools/install-deps packages.txt packages-test.txt

test-build: test-deps
	@$(CONFIGURE) -B "$(TEST_DIR)" -DCMAKE_BUILD_TYPE=Release -DVELTRANO_SANITIZE=OFF \
	  $(TEST_OPTIONS) $(CMAKE_FLAGS)
	@cmake --build "$(TEST_DIR)" -j $(JOBS)

test: test-build
	ctest --test-dir "$(TEST_DIR)" --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize

# The unit and widget suites again, built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize: test-deps
	@$(CONFIGURE) -B "$(SANITIZE_DIR)" -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON \
	  $(TEST_OPTIONS) $(CMAKE_FLAGS)
	@cmake --build "$(SANITIZE_DIR)" -j $(JOBS) --target unit_tests widget_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	VELTRANO_RANDOM_ACTIONS=1000 \
	ctest --test-dir "$(SANITIZE_DIR)" --output-on-failure -j $(JOBS) -L 'unit|widgets'

test-unit: test-build
	ctest --test-dir "$(TEST_DIR)" --output-on-failure -L unit

test-widgets: test-build
	ctest --test-dir "$(TEST_DIR)" --output-on-failure -L widgets

test-e2e: test-build
	ctest --test-dir "$(TEST_DIR)" --output-on-failure -L e2e

# `make test` again from a fresh clone of the committed HEAD inside a
# Debian 13 root made with mmdebstrap (kept in /var/cache/veltrano, rebuilt
# when a week old or when the package lists change). Needs root or sudo.
# DEBIAN13_TEST='make test-unit' runs another command there instead.
test-debian13:
	@sh tools/install-deps packages-debian13.txt
	@JOBS="$(JOBS)" tools/test-debian13

# The random-input and resource tests at full size: 1,000,000 in-process
# actions over four seeds, 10,000 rounds of every form, 20,000 actions end
# to end, and 5,000 windows opened by every route under X (the Soak
# configuration, which `make test` leaves out). Long: tens of minutes.
soak: test-build
	VELTRANO_RANDOM_ACTIONS=250000 VELTRANO_CYCLES=10000 VELTRANO_E2E_ACTIONS=20000 \
	ctest --test-dir "$(TEST_DIR)" -C Soak --output-on-failure -j $(JOBS) --timeout 14400 \
	  -R 'RandomInput|Resources'

# Start-up and click-to-window against bare Qt programs under a private Xvfb
# and openbox, and label layout; see BENCHMARKS.md. Builds only the program
# and the benchmarks.
bench: test-deps
	@$(CONFIGURE) -B "$(BENCH_DIR)" $(PROGRAM_OPTIONS) -DVELTRANO_BENCH=ON $(CMAKE_FLAGS)
	@cmake --build "$(BENCH_DIR)" -j $(JOBS)
	sh bench/run.sh "$(BENCH_DIR)"

# A Debian package of the program: $(BUILD_DIR)/veltrano_0.02_amd64.deb.
package: build
	cd "$(BUILD_DIR)" && cpack -G DEB

clean:
	rm -rf "$(BUILD_DIR)" "$(TEST_DIR)" "$(BENCH_DIR)" "$(SANITIZE_DIR)"
