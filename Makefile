# The two set-up commands: `make run` and `make test`. Both install what is
# missing first, so they work on a fresh Debian 12, 13 or testing machine; `make run` needs
# only what building and running need (tools/packages.txt), the test and
# benchmark targets also what testing needs (tools/packages-test.txt).
#
# Each set of options has a build folder of its own, so that none leaks into
# another: `build/` the program alone (run, package), `build-test/` the
# program and the tests with warnings as errors, as CI builds them,
# `build-bench/` the program and the benchmarks, `build-asan/` the unit and
# widget tests and the program beside hostile buses under the sanitizers. The options are CMakePresets.json's
# configure presets (program, test, bench, sanitize), and the test runs its
# test presets, so an IDE or `cmake --preset` builds the same; the targets
# here add the packages, the build folders named below and JOBS.
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
SANITIZE_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# `$(CONFIGURE) <preset> <folder>`; CMAKE_FLAGS come last, so they win.
CONFIGURE = cmake --log-level=WARNING --preset

.PHONY: build run test test-build test-deps test-unit test-widgets test-e2e test-sanitize soak \
        test-debian13 test-debian-testing bench package clean

# Configured on every build, which takes a fraction of a second, so that the
# folder always holds this option set whatever configured it before.
build:
	@test -f "$(BUILD_DIR)/Makefile" || sh tools/install-deps packages.txt
	@$(CONFIGURE) program -B "$(BUILD_DIR)" $(CMAKE_FLAGS)
	@cmake --build "$(BUILD_DIR)" -j $(JOBS)

run: build
	"$(BUILD_DIR)/veltrano"

test-deps:
	@sh tools/install-deps packages.txt packages-test.txt

test-build: test-deps
	@$(CONFIGURE) test -B "$(TEST_DIR)" $(CMAKE_FLAGS)
	@cmake --build "$(TEST_DIR)" -j $(JOBS)

test: test-build
	ctest --preset test --test-dir "$(TEST_DIR)" -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize

# The unit and widget suites again, built with AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer; any report fails the run. Then
# the program itself, built the same way, beside the hostile buses and the
# stalling services: a report gives it a non-zero exit status, which fails
# the case.
test-sanitize: test-deps
	@$(CONFIGURE) sanitize -B "$(SANITIZE_DIR)" $(CMAKE_FLAGS)
	@cmake --build "$(SANITIZE_DIR)" -j $(JOBS) --target unit_tests widget_tests veltrano e2e_tests
	ctest --preset sanitize --test-dir "$(SANITIZE_DIR)" -j $(JOBS)
	ctest --preset sanitize-e2e --test-dir "$(SANITIZE_DIR)" -j $(JOBS)

test-unit: test-build
	ctest --preset unit --test-dir "$(TEST_DIR)"

test-widgets: test-build
	ctest --preset widgets --test-dir "$(TEST_DIR)"

test-e2e: test-build
	ctest --preset e2e --test-dir "$(TEST_DIR)"

# `make test` again from a fresh clone of the committed HEAD inside a root of
# Debian 13 or of testing (the next release) made with mmdebstrap, each kept
# in /var/cache/veltrano and rebuilt when a week old or when the package
# lists change. Needs root or sudo. DEBIAN_TEST='make test-unit' runs
# another command there instead.
test-debian13:
	@sh tools/install-deps packages-releases.txt
	@JOBS="$(JOBS)" tools/test-debian trixie

test-debian-testing:
	@sh tools/install-deps packages-releases.txt
	@JOBS="$(JOBS)" tools/test-debian testing

# The random-input and resource tests at full size: 1,000,000 in-process
# actions over four seeds, 10,000 rounds of every form, 20,000 actions end
# to end, and 5,000 windows opened by every route under X (the Soak
# configuration, which `make test` leaves out). Long: tens of minutes.
soak: test-build
	ctest --preset soak --test-dir "$(TEST_DIR)" -j $(JOBS)

# Start-up and click-to-window against bare Qt programs under a private Xvfb
# and openbox, and label layout; see BENCHMARKS.md. Builds only the program
# and the benchmarks.
bench: test-deps
	@$(CONFIGURE) bench -B "$(BENCH_DIR)" $(CMAKE_FLAGS)
	@cmake --build "$(BENCH_DIR)" -j $(JOBS)
	sh bench/run.sh "$(BENCH_DIR)"

# A Debian package of the program: $(BUILD_DIR)/veltrano_0.02_amd64.deb.
package: build
	cd "$(BUILD_DIR)" && cpack -G DEB

clean:
	rm -rf "$(BUILD_DIR)" "$(TEST_DIR)" "$(BENCH_DIR)" "$(SANITIZE_DIR)"
