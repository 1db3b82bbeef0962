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

# The package build: only what is installed, optimised, with Debian's hardening flags
# (stack protector, fortified calls, read-only relocations bound at start, PIE).
HARDENING := DEB_BUILD_MAINT_OPTIONS=hardening=+all
PACKAGE_FLAGS = -DCMAKE_CXX_FLAGS="$$($(HARDENING) dpkg-buildflags --get CPPFLAGS) $$($(HARDENING) dpkg-buildflags --get CXXFLAGS)" \
	-DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENING) dpkg-buildflags --get LDFLAGS)"

# Installs the programs, the desktop entry, icons and man pages under PREFIX.
PREFIX ?= /usr/local
install: setup
	cmake --preset package -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(PACKAGE_FLAGS)
	cmake --build --preset package -j $(JOBS)
	cmake --install build/package

# A Debian package, build/package/selvano_VERSION_ARCH.deb, installed under /usr, checked
# by lintian: any error or warning fails the target.
deb:
	@tools/setup.sh deb
	cmake --preset package -DCMAKE_INSTALL_PREFIX=/usr $(PACKAGE_FLAGS)
	cmake --build --preset package -j $(JOBS)
	rm -f build/package/selvano_*.deb
	cd build/package && cpack -G DEB
	lintian --fail-on error,warning build/package/selvano_*.deb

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
