BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench bench-window clean

deps:
	@./scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ondrel $(ARGS)

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

bench: build
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/ondrel_bench
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/ondrel_bench_level0
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/ondrel_bench_level0 --route mop
	SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./$(BUILD)/ondrel_bench_game
	@$(MAKE) --no-print-directory bench-window

# In a window on a virtual display, drawn by Mesa's OpenGL on two threads.
bench-window: build
	@if command -v xvfb-run >/dev/null; then \
	  xvfb-run -a -s "-screen 0 1600x900x24" env LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
	    ./$(BUILD)/ondrel_bench_window; \
	else echo "bench-window: xvfb-run is missing (apt-get install xvfb)"; fi

clean:
	rm -rf $(BUILD)
