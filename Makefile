# The front door: make builds build/norvu, make run starts it, make test runs every test.
# Each target first installs the Debian packages it needs that are missing (tools/deps.sh).
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench install deb windows clean FORCE

all: $(BUILD)/norvu

$(BUILD)/norvu: FORCE
	@tools/deps.sh build
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target norvu

run: all
	cd $(BUILD) && ./norvu

test:
	@tools/deps.sh test
	@tools/run-tests.sh

bench:
	@tools/deps.sh bench
	@bench/run.sh

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

deb:
	@tools/deps.sh deb
	@tools/deb.sh

# The Windows build: libraries, norvu.exe and the player's zip in build-win/ (tools/windows.sh).
windows:
	@tools/deps.sh windows
	@tools/windows.sh

clean:
	rm -rf $(BUILD) build-*

FORCE:
