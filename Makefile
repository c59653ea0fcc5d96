# The front door: make builds build/norvu, make run starts it, make test runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test deps clean

all: $(BUILD)/norvu

deps:
	@tools/deps.sh build

$(BUILD)/norvu: deps FORCE
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: all
	cd $(BUILD) && ./norvu

test:
	@tools/deps.sh test
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-*

FORCE:
