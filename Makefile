# Vosk Find: `make run` starts the program, `make test` runs every test.
# Both first install what is missing (Debian packages), then configure and build.
BUILD  ?= build
JOBS   ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The second build: every test program again under AddressSanitizer and UndefinedBehaviorSanitizer.
SAN_BUILD ?= build-san
SAN_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
             -DCMAKE_CXX_COMPILER=clang++ -DVOSK_SANITIZE=ON \
             -DVOSK_BUILD_BENCH=OFF
# The libFuzzer targets (fuzz/): their own build, FUZZ_SECONDS of fuzzing per target.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

# `make install` lays the program out in PREFIX (below DESTDIR when given); `make deb` builds the
# Debian package and puts it here, ready for `apt install ./vosk-find_*.deb`.
PREFIX ?= /usr/local

.PHONY: all deps configure build test test-normal test-san build-san fuzz run bench clean install deb

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# `make test` runs the normal suite, then the sanitized one; each can run alone.
test: test-normal test-san

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) $(SAN_FLAGS)

build-san: deps $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j$(JOBS)

test-san: build-san
	cd $(SAN_BUILD) && ctest --output-on-failure -j$(JOBS)

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DVOSK_FUZZ=ON -DVOSK_BUILD_BENCH=OFF -DBUILD_TESTING=OFF

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target vosk_fuzzers
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

run: build
	@bash scripts/run.sh $(BUILD)

bench: build
	@bash bench/run.sh $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: build
	cd $(BUILD) && cpack -G DEB
	rm -f vosk-find_*.deb
	cp $(BUILD)/vosk-find_*.deb .

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
