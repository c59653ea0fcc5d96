# The front door: make builds build/norvu, make run starts it, make test runs every test.
# Each target first installs the Debian packages it needs that are missing (tools/deps.sh).
BUILD ?= build
PREFIX ?= /usr/local
# The job count comes from tools/facts.sh, like the scripts': make JOBS=4 test sets it for both.
JOBS ?= $(shell . tools/facts.sh && echo $$jobs)
export JOBS
# Short build output: no directory lines from the make that CMake's build runs, one line per
# target instead of one per file (warnings and errors still show in full).
MAKEFLAGS += --no-print-directory
QUIET_CMAKE = -DCMAKE_RULE_MESSAGES=OFF

.PHONY: all run test test-root bench bench-web install uninstall deb dist windows web run-web clean FORCE

all: $(BUILD)/norvu

$(BUILD)/norvu: FORCE
	@tools/deps.sh build
	@cmake -S . -B $(BUILD) $(QUIET_CMAKE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target norvu

# Through the build folder's launcher, as the installed game starts: it says so when there is
# no display instead of leaving SDL to guess.
run: all
	@$(BUILD)/run-norvu

test:
	@tools/deps.sh test
	@tools/run-tests.sh

# make test again in a fresh Debian 13 root made from this checkout, without network (as root;
# tools/debian-root.sh): what CI runs after make test. SUITE=bookworm: a fresh Debian 12.
SUITE ?= trixie
test-root:
	@tools/debian-root.sh $(SUITE)

bench:
	@tools/deps.sh bench
	@bench/run.sh

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what make install wrote under the same PREFIX (recorded in $(BUILD)).
uninstall:
	@cmake -DNORVU_BUILD=$(BUILD) -DNORVU_PREFIX=$(PREFIX) -P cmake/uninstall.cmake

# ARCH=arm64: the package for that Debian architecture, in build-deb-arm64/, cross-built here
# where its -dev packages can sit beside this machine's, else in a fresh root of this machine's
# own release (as root, tools/debian-root.sh --deb), which leaves the .deb in the same folder.
ARCH ?=
NATIVE_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
deb:
ifeq ($(filter-out $(NATIVE_ARCH),$(ARCH)),)
	@tools/deps.sh deb
	@tools/deb.sh
else
	@if tools/deps.sh --cross-ok; then \
	  tools/deps.sh deb-$(ARCH) && tools/deb.sh --arch $(ARCH); \
	else \
	  echo "deb: this machine's SDL 1.2 -dev package has no $(ARCH) build to sit beside it: building in a root of its own"; \
	  tools/debian-root.sh --deb $(ARCH); \
	fi
endif

dist:
	@tools/dist.sh

# The Windows build: libraries, norvu.exe and the player's zip in build-win/ (tools/windows.sh).
windows:
	@tools/deps.sh windows
	@tools/windows.sh

# The web build: the site in build-web/site (tools/web.sh), which make run-web serves on
# http://127.0.0.1:PORT/ (8000, or a free port when that is taken) until Ctrl-C.
web:
	@tools/deps.sh web
	@tools/web.sh

run-web: web
	@node tools/web-serve.js build-web/site

# The site measured in Debian's chromium: docs/performance-web.md (bench/web.js).
bench-web: web
	@tools/deps.sh web-test
	@NODE_PATH=build-web/node/node_modules node bench/web.js build-web/site docs/performance-web.md

clean:
	rm -rf $(BUILD) build-*

FORCE:
