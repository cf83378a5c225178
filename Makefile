# The front door: `make run` builds and starts the program, `make test`
# builds and runs every test, then fuzzes each fuzz target briefly
# (fuzz-smoke), `make package` builds the .deb. Each installs missing Debian
# packages first. `make fuzz` builds the fuzz targets with clang and runs
# each one for FUZZ_SECONDS (default 60): `make fuzz FUZZ_SECONDS=300`.

PACKAGES := cmake ninja-build g++ qt6-base-dev libgtest-dev libicu-dev libmicrohttpd-dev \
            libcmark-dev libxml2-dev libxxhash-dev libfyaml-dev pkg-config dpkg-dev file desktop-file-utils appstream lintian \
            shared-mime-info python3-feedparser libxml2-utils chromium python3-websocket
# Publishing over SFTP, FTP and FTPS, and the servers its tests publish to.
PACKAGES += libssh-dev openssh-server openssh-client libcurl4-openssl-dev python3-pyftpdlib \
            python3-openssl
# Passwords in the desktop's keyring, and the keyring its tests start.
PACKAGES += libsecret-1-dev gnome-keyring dbus-daemon
# What the benchmarks (bench/, run by hand) need beyond PACKAGES: rsync,
# which bench/publish measures a publish against. `make bench-deps`.
BENCH_PACKAGES := rsync
RELEASE_DIR := build
TEST_DIR := build-test
FUZZ_DIR := build-fuzz
FUZZ_PACKAGES := clang libclang-rt-dev
FUZZ_SECONDS ?= 60
# How long `make test` fuzzes each target: long enough to catch a harness
# or a build that no longer works, short enough for every test run.
FUZZ_SMOKE_SECONDS ?= 5

.PHONY: run test package fuzz fuzz-smoke fuzz-build deps bench-deps release clean

deps:
	@scripts/install-deps $(PACKAGES)

bench-deps: deps
	@scripts/install-deps $(BENCH_PACKAGES)

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLEMARK_TESTS=OFF
	cmake --build $(RELEASE_DIR)

run: release
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  exec $(RELEASE_DIR)/bin/brindlemark; \
	else \
	  echo "No display found, so the example site is built with brindlemark-build instead."; \
	  scripts/build-example $(RELEASE_DIR)/bin; \
	fi

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DBRINDLEMARK_SANITIZE=ON -DBRINDLEMARK_WERROR=ON
	cmake --build $(TEST_DIR)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
	$(MAKE) fuzz-smoke

package: release
	cmake --build $(RELEASE_DIR) --target package

fuzz-build: deps
	@scripts/install-deps $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ \
	  -DBRINDLEMARK_FUZZ=ON -DBRINDLEMARK_TESTS=OFF
	cmake --build $(FUZZ_DIR) --target fuzz_targets

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS)

clean:
	rm -rf $(RELEASE_DIR) $(TEST_DIR) $(FUZZ_DIR)
