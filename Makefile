# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 or 13 machine; `make run` needs
# only what building and running need (tools/packages.txt), the test and
# benchmark targets also what testing needs (tools/packages-test.txt).
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=Release --log-level=WARNING $(CMAKE_FLAGS)
# Tests are built with warnings as errors, as CI builds them.
TEST_OPTIONS = -DVELTRANO_TESTS=ON -DVELTRANO_WERROR=ON

.PHONY: build run test test-build test-deps test-unit test-widgets test-e2e test-sanitize soak \
        test-debian13 bench package clean

# Configured once; after that the build reconfigures by itself when a
# CMake file changes.
$(BUILD_DIR)/Makefile:
	@sh tools/install-deps packages.txt
	@$(CONFIGURE) -B "$(BUILD_DIR)"

build: $(BUILD_DIR)/Makefile
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

run: build
	"$(BUILD_DIR)/veltrano"

test-deps:
	@sh tools/install-deps packages.txt packages-test.txt

test-build: test-deps
	@$(CONFIGURE) -B "$(BUILD_DIR)" $(TEST_OPTIONS)
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

test: test-build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize

# The unit and widget suites again, built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize: test-deps
	@cmake -S . -B "$(SANITIZE_DIR)" -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON $(TEST_OPTIONS) \
	  --log-level=WARNING $(CMAKE_FLAGS)
	@cmake --build "$(SANITIZE_DIR)" -j $(JOBS) --target unit_tests widget_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	VELTRANO_RANDOM_ACTIONS=1000 \
	ctest --test-dir "$(SANITIZE_DIR)" --output-on-failure -j $(JOBS) -L 'unit|widgets'

test-unit: test-build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -L unit

test-widgets: test-build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -L widgets

test-e2e: test-build
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -L e2e

# `make test` again from a fresh clone of the committed HEAD inside a
# Debian 13 root made with mmdebstrap (kept in /var/cache/veltrano, rebuilt
# when a week old or when the package lists change). Needs root or sudo.
# DEBIAN13_TEST='make test-unit' runs another command there instead.
test-debian13:
	@sh tools/install-deps packages-debian13.txt
	@JOBS="$(JOBS)" tools/test-debian13

# The random-input and resource tests at full size: 1,000,000 in-process
# actions over four seeds, 10,000 rounds of every form, 20,000 actions end
# to end. Long: tens of minutes.
soak: test-build
	VELTRANO_RANDOM_ACTIONS=250000 VELTRANO_CYCLES=10000 VELTRANO_E2E_ACTIONS=20000 \
	ctest --test-dir "$(BUILD_DIR)" --output-on-failure -j $(JOBS) --timeout 14400 \
	  -R 'RandomInput|Resources'

# Start-up and click-to-window against bare Qt programs under a private Xvfb
# and openbox, and label layout; see BENCHMARKS.md. Builds only the program
# and the benchmarks.
bench: test-deps
	@$(CONFIGURE) -B "$(BUILD_DIR)" -DVELTRANO_BENCH=ON
	@cmake --build "$(BUILD_DIR)" -j $(JOBS) \
	  --target veltrano qt_floor startup_bench click_bench layout_bench
	sh bench/run.sh "$(BUILD_DIR)"

# A Debian package of the program: $(BUILD_DIR)/veltrano_0.02_amd64.deb.
package: build
	cd "$(BUILD_DIR)" && cpack -G DEB

clean:
	rm -rf "$(BUILD_DIR)" "$(SANITIZE_DIR)"
