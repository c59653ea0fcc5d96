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

.PHONY: all run test bench install deb clean FORCE

all: $(BUILD)/norvu

$(BUILD)/norvu: FORCE
	@tools/deps.sh build
	@cmake -S . -B $(BUILD) $(QUIET_CMAKE) >/dev/null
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

clean:
	rm -rf $(BUILD) build-*

FORCE:
