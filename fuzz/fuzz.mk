# SPDX-License-Identifier: MIT
# `make fuzz`: builds the fuzz targets with clang's libFuzzer and its address
# and undefined-behaviour sanitizers in build-fuzz, then fuzzes each in turn
# for FUZZ_SECONDS (as one test per target there), starting from its
# fixtures and its saved failures. fuzz/CMakeLists.txt names each target's
# fixtures and options. An input that makes a target fail is written to
# fuzz/corpus-crashes/<target>/, where the test suite replays it from then
# on: commit it with its fix. `make test` runs the same targets for a few
# seconds each in its own build folder (the tests fuzz_build and fuzz_<name>).

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz

fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DPELORIN_FUZZ_SECONDS=$(FUZZ_SECONDS) \
		-DPELORIN_FUZZ_ARTIFACTS=$(CURDIR)/fuzz/corpus-crashes
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	cd $(FUZZ_DIR) && ctest --output-on-failure --no-tests=error
