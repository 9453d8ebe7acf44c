# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-unit test-widgets test-e2e clean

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

test-unit: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L unit

test-widgets: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L widgets

test-e2e: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -L e2e

clean:
	rm -rf $(BUILD_DIR)
