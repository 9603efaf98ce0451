# Thin wrapper over CMake. `make` builds, `make run` starts the engine, `make test` runs every test.
BUILD_DIR   ?= build
ASAN_DIR    ?= build-asan
BUILD_TYPE  ?= Release
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
PORTABLE    ?= 0
CMAKE_FLAGS ?=

ifeq ($(PORTABLE),1)
  CMAKE_FLAGS += -DZARN_PORTABLE=ON
else
  CMAKE_FLAGS += -DZARN_PORTABLE=OFF
endif

.PHONY: all build run test asan clean perft-deep

all: build

build:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	@./$(BUILD_DIR)/zarn

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS) -- --no-print-directory
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR)

# Deep move-generation suite (about half a minute); not part of `make test`.
perft-deep: build
	@./$(BUILD_DIR)/tools/perft --suite tests/data/perft-deep.epd
