# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`. Both install
# whatever Debian package is missing first, so a fresh machine needs nothing
# else.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# Everything the build, the game and the tests need, from Debian's packages.
PACKAGES := cmake make g++ pkgconf \
	qt6-base-dev qt6-qpa-plugins libfontconfig-dev libgtest-dev libgmock-dev libbenchmark-dev \
	fonts-ipafont-gothic clang libclang-rt-14-dev \
	xvfb xauth xdotool imagemagick python3 python3-xlib hyperfine libx11-dev libxdamage-dev \
	desktop-file-utils appstream tesseract-ocr tesseract-ocr-jpn \
	dbus at-spi2-core python3-pyatspi weston qt6-wayland python3-fuse \
	lintian man-db orca speech-dispatcher python3-speechd \
	bfs fd-find clang-format clang-tidy

.PHONY: all deps configure build game run test check lint clean install package

all: build

deps:
	@scripts/install-packages.sh $(PACKAGES)

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything: the game, its tests, benchmarks and fuzz replays. The tests
# also build the libFuzzer targets and fuzz each briefly (fuzz/CMakeLists.txt),
# and build the Debian package and run lintian on it.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The game alone, so the window comes up without building every test first.
game: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelorin

run: game
	scripts/run-game.sh $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) scripts/lint.sh $(BUILD_DIR)
	JOBS=$(JOBS) scripts/test-sanitized.sh

# The quick lane: the engine, system and widget tests (ctest labels engine,
# system and widgets) and only their programs; no end-to-end, package, fuzz
# or sanitizer runs, and no lint. A few minutes once the first build is done.
check: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target check_programs
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L '^(engine|system|widgets)$$'

# The code's format (.clang-format) and clang-tidy's checks (.clang-tidy) on
# every C++ file; clang-tidy needs the configured build's compile commands.
lint: build
	JOBS=$(JOBS) scripts/lint.sh $(BUILD_DIR)

# `make install [PREFIX=/usr/local] [DESTDIR=]`: the game, its menu entry,
# icons and metadata, and its question texts, under PREFIX (see
# packaging/install.cmake).
PREFIX ?= /usr/local
DESTDIR ?=

install: game
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component pelorin
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --component texts

# `make package`: the Debian packages pelorin_<version>_<arch>.deb and
# pelorin-texts_<version>_all.deb in BUILD_DIR.
package: game
	cd $(BUILD_DIR) && cpack -G DEB

include fuzz/fuzz.mk

clean:
	rm -rf $(BUILD_DIR) build-asan build-fuzz
