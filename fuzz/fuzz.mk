# `make fuzz`: builds the fuzz targets with clang's libFuzzer and its address
# and undefined-behaviour sanitizers in build-fuzz, then fuzzes each in turn
# for FUZZ_SECONDS, starting from its fixtures and its saved failures, and
# prints how many runs each survived. An input that makes a target fail is
# written to fuzz/corpus-crashes/<target>/, where the test suite replays it
# from then on: commit it with its fix.

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

FUZZ_TARGETS := rtf_reader cp932_decode joined_text utf8 answer_conversion record_decode

# Where each target starts from, and its own options.
FUZZ_SEEDS_rtf_reader := tests/data/rtf
FUZZ_SEEDS_cp932_decode := tests/data/pool tests/data/cp932
FUZZ_SEEDS_joined_text := tests/data/pool
FUZZ_SEEDS_utf8 := tests/data/pool
FUZZ_SEEDS_answer_conversion := fuzz/seeds/answer_conversion
FUZZ_SEEDS_record_decode := fuzz/seeds/record_decode
FUZZ_FLAGS_rtf_reader := -dict=fuzz/rtf.dict -max_len=65536
FUZZ_FLAGS_cp932_decode := -max_len=16384
FUZZ_FLAGS_joined_text := -max_len=16384
FUZZ_FLAGS_utf8 := -max_len=16384
FUZZ_FLAGS_answer_conversion := -max_len=64
FUZZ_FLAGS_record_decode := -max_len=64

.PHONY: fuzz

# One target in the foreground; its log in $(FUZZ_DIR)/<target>.log, the
# tail of which is shown when it fails.
define fuzz_one
	@mkdir -p $(FUZZ_DIR)/corpus/$(1) fuzz/corpus-crashes/$(1)
	@echo "Fuzzing $(1) for $(FUZZ_SECONDS) s"
	@$(FUZZ_DIR)/$(1)_fuzz $(FUZZ_DIR)/corpus/$(1) $(FUZZ_SEEDS_$(1)) fuzz/corpus-crashes/$(1) \
		$(FUZZ_FLAGS_$(1)) -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
		-artifact_prefix=fuzz/corpus-crashes/$(1)/ >$(FUZZ_DIR)/$(1).log 2>&1 \
		|| { tail -n 40 $(FUZZ_DIR)/$(1).log; exit 1; }
	@grep '^Done' $(FUZZ_DIR)/$(1).log | sed 's/^/$(1): /'

endef

fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz_one,$(target)))
