# Thin wrapper over CMake. `make` builds, `make run` starts the engine, `make test` runs every test.
# Testing frameworks build engines as `make EXE=path CXX=compiler`: EXE builds only the engine
# and copies it to that path; CXX chooses the compiler.
BUILD_DIR   ?= build
ASAN_DIR    ?= build-asan
TSAN_DIR    ?= build-tsan
BUILD_TYPE  ?= Release
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
PORTABLE    ?= 0
CMAKE_FLAGS ?=

EXE         ?=

# A CXX from the command line or the environment is handed to CMake; make's built-in default
# is not, so CMake keeps finding the compiler itself.
ifneq ($(origin CXX),default)
  CMAKE_FLAGS += -DCMAKE_CXX_COMPILER=$(CXX)
endif

ifeq ($(PORTABLE),1)
  CMAKE_FLAGS += -DZARN_PORTABLE=ON
else
  CMAKE_FLAGS += -DZARN_PORTABLE=OFF
endif

.PHONY: all build run test asan tsan clean perft-deep bench evalbench selfplay cecp-games search-timing timing-tests fuzz random-games \
        sprt gauntlet openings

all: build

# When GoogleTest can be neither found nor fetched, the engine is still built, without tests
# (and `make test` then fails, since it finds none).
build:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZARN_TESTS=ON $(CMAKE_FLAGS) >/dev/null || \
	  { echo "GoogleTest not available: building the engine without tests" >&2; \
	    cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DZARN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null; }
ifeq ($(EXE),)
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory
else
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target zarn -- --no-print-directory
	@cp $(BUILD_DIR)/zarn $(EXE)
endif

run: build
	@./$(BUILD_DIR)/zarn

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS) -- --no-print-directory
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(ASAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)

# Every test under ThreadSanitizer, the engine binary of the end-to-end tests included; a
# race anywhere fails the run.
tsan:
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) -- --no-print-directory
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir $(TSAN_DIR) --output-on-failure --no-tests=error -j $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) build-fuzz

# Deep move-generation suite (about half a minute); not part of `make test`.
perft-deep: build
	@./$(BUILD_DIR)/tools/perft --suite tests/data/perft-deep.epd

# Search signature and speed: fixed positions, fixed depths, fixed keys.
bench: build
	@./$(BUILD_DIR)/tools/bench

# Evaluations per second over a fixed position set.
evalbench: build
	@./$(BUILD_DIR)/tools/evalbench

# 20 complete self-play games through the binary, every move and clock checked (about 6 minutes);
# SELFPLAY_THREADS=2 plays them with helper threads.
SELFPLAY_THREADS ?= 1
selfplay: build
	@python3 tests/tools/selfplay.py --binary $(BUILD_DIR)/zarn --threads $(SELFPLAY_THREADS)

# Complete XBoard-protocol games against Debian's fairymax and phalanx and against itself.
cecp-games: build
	@sh tests/tools/cecp_games.sh $(abspath $(BUILD_DIR))

# How fast stop and a spent budget are obeyed, and the depth reached in 5 seconds.
search-timing: build
	@python3 tests/tools/search_timing.py --binary $(BUILD_DIR)/zarn

# End-to-end tests of timing on a shared processor (the XBoard engine's own clock while it
# ponders beside a busy engine), TIMING_RUNS times; kept out of make test, whose other tests
# load the machine.
TIMING_RUNS ?= 5
timing-tests: build
	@for i in $$(seq $(TIMING_RUNS)); do ZARN_TIMING_TESTS=1 ./$(BUILD_DIR)/zarn_tests --gtest_filter='XBoardClock.*' --gtest_brief=1 || exit 1; done

# libFuzzer targets (clang, ASan and UBSan) for FEN, move text, UCI and XBoard lines;
# FUZZ_SECONDS per target (default 60). Installs clang's fuzzer runtime when it is missing.
FUZZ_SECONDS ?= 60
fuzz:
	@FUZZ_SECONDS=$(FUZZ_SECONDS) sh tools/fuzz.sh

# Random legal games at length: RANDOM_GAMES from the standard start and as many from Chess960 starts.
RANDOM_GAMES ?= 5000
random-games: build
	@ZARN_RANDOM_GAMES=$(RANDOM_GAMES) ./$(BUILD_DIR)/zarn_tests --gtest_filter='RandomGames.*'

# Strength testing with fastchess (docs/strength.md); none of it runs in `make test`.
# `make sprt BASE=rev NEW=rev-or-binary [MODE=nonreg]`: an SPRT of NEW against BASE (default: the
# working tree's build against HEAD). Other settings through the variables of tools/sprt.sh.
BASE ?= HEAD
NEW  ?= $(BUILD_DIR)/zarn
sprt: $(if $(filter $(BUILD_DIR)/zarn ./$(BUILD_DIR)/zarn,$(BASE) $(NEW)),build)
	@tools/sprt.sh "$(BASE)" "$(NEW)"

# The working tree's engine against Debian's phalanx, glaurung, toga2 and stockfish (limited).
gauntlet: build
	@tools/gauntlet.sh $(abspath $(BUILD_DIR))/zarn

# Regenerates the openings file (a minute on 15 cores, about 15 on 2; needs Debian's stockfish).
openings:
	@python3 tools/openings/make_openings.py --count 4000 --out tools/openings/openings-8ply.epd
