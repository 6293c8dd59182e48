# `make fuzz`: builds the RTF reader's fuzz target with clang's libFuzzer and
# its address and undefined-behaviour sanitizers in build-fuzz, then fuzzes
# for FUZZ_SECONDS, starting from the RTF fixtures and the saved failures.
# An input that makes the reader fail is written to fuzz/corpus-crashes/,
# where the test suite replays it from then on: commit it with its fix.

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 120

.PHONY: fuzz

fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	mkdir -p $(FUZZ_DIR)/corpus fuzz/corpus-crashes
	$(FUZZ_DIR)/rtf_reader_fuzz $(FUZZ_DIR)/corpus tests/data/rtf fuzz/corpus-crashes \
		-dict=fuzz/rtf.dict -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
		-timeout=10 -rss_limit_mb=2048 \
		-artifact_prefix=fuzz/corpus-crashes/
