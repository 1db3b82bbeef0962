# The two everyday commands: `make run` and `make test`. Each sets up what is missing.
JOBS ?= $(shell nproc)
SAMPLE := examples/sample-pass.txt

.PHONY: run test check-sanitize check-windows bench fuzz setup build install deb format clean

setup:
	@tools/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	@tools/run.sh build/default/bin $(SAMPLE)

test: build
	ctest --preset default -j $(JOBS)

# Toolkit-free tests under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: setup
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The toolkit-free libraries and selvano-cli built for 64-bit Windows with MinGW-w64, and
# their tests run under Wine.
check-windows:
	@tools/setup.sh windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	tools/check-windows.sh

bench:
	@tools/setup.sh bench
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	tools/bench.sh build/release/bin

# Installs the programs, the desktop entry, icons and man pages under PREFIX.
PREFIX ?= /usr/local
install: setup
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build --preset release -j $(JOBS)
	cmake --install build/release

# A Debian package, build/release/selvano_VERSION_ARCH.deb, installed under /usr.
deb: setup
	cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack -G DEB

FUZZ_SECONDS ?= 60
fuzz:
	@tools/setup.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tools/fuzz.sh build/fuzz/bin $(FUZZ_SECONDS)

format:
	find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf build
