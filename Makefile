# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-unit test-widgets test-e2e test-sanitize soak bench package clean

deps:
	@sh tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/veltrano

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize

# The unit and widget suites again, built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer; any report fails the run.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target unit_tests widget_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	VELTRANO_RANDOM_ACTIONS=1000 \
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) -L 'unit|widgets'

test-unit: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L unit

test-widgets: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L widgets

test-e2e: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L e2e

# The random-input and resource tests at full size: 1,000,000 in-process
# actions over four seeds, 10,000 rounds of every form, 20,000 actions end
# to end. Long: tens of minutes.
soak: build
	VELTRANO_RANDOM_ACTIONS=250000 VELTRANO_CYCLES=10000 VELTRANO_E2E_ACTIONS=20000 \
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 14400 \
	  -R 'RandomInput|Resources'

# Start-up, click-to-window, layout and open/close benchmarks against a bare
# Qt program, under a private Xvfb and openbox; see BENCHMARKS.md.
bench: build
	sh bench/run.sh $(BUILD_DIR)

# A Debian package of the program: build/veltrano_0.02_amd64.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
