# The two commands of the README.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test

run:
	@scripts/install-deps
	@scripts/configure $(BUILD_DIR)
	@cmake --build $(BUILD_DIR) --target zandrel -j $(JOBS)
	@$(BUILD_DIR)/zandrel

test:
	@scripts/install-deps
	@scripts/configure $(BUILD_DIR)
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ZANDREL_HEADLESS=1 ctest --output-on-failure -j $(JOBS) -LE stress
