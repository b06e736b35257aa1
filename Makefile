# Quillnest desktop: the only entry points a newcomer needs.
#   make run     set up, build, start the local service and open the app
#   make test    set up, build, run every test
#   make build   set up and build the client bundle and the host
#   make bench   set up, build, run the benchmarks

# Build settings: one value feeds both the client bundle and the host.
SERVICE_ORIGIN ?= http://127.0.0.1:8787
APP_ID         ?= app.quillnest.Desktop
ADMIN_MAIL     ?= admin@quillnest.local
LEGAL_URL      ?= https://quillnest.app/legal
TENOR_KEY      ?=
FEED_FINDER_URL ?=
DEV_SERVER     ?= OFF
BUILD_TYPE     ?= RelWithDebInfo
# Maintainer of the Debian package (make package); the client never shows it.
PACKAGE_MAINTAINER ?= Quillnest Team <packaging@quillnest.app>
BUILD_DIR      ?= build

export QN_SERVICE_ORIGIN := $(SERVICE_ORIGIN)
export QN_ADMIN_MAIL     := $(ADMIN_MAIL)
export QN_LEGAL_URL      := $(LEGAL_URL)
export QN_TENOR_KEY      := $(TENOR_KEY)
export QN_FEED_FINDER_URL := $(FEED_FINDER_URL)

JOBS ?= $(shell nproc)
HOST_BIN := $(BUILD_DIR)/host/quillnest
TEST_HOOKS     ?= OFF
# Recursively expanded so that test-host's TEST_HOOKS=ON reaches the host build it depends on.
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQN_TEST_HOOKS=$(TEST_HOOKS) \
  -DQN_SERVICE_ORIGIN=$(SERVICE_ORIGIN) -DQN_APP_ID=$(APP_ID) \
  -DQN_ADMIN_MAIL=$(ADMIN_MAIL) -DQN_LEGAL_URL=$(LEGAL_URL) \
  -DQN_TENOR_KEY=$(TENOR_KEY) -DQN_DEV_SERVER=$(DEV_SERVER) \
  -DQN_PACKAGE_MAINTAINER="$(PACKAGE_MAINTAINER)"

.PHONY: setup build client host run test test-client test-host test-desktop test-package bench clean devservice package

setup:
	@scripts/setup.sh

client: setup
	cd client && npm run build

host: client
	cmake -S desktop/host -B $(BUILD_DIR)/host $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD_DIR)/host -j $(JOBS)

build: host

run: build
	@scripts/run.sh $(HOST_BIN)

test-client: client
	@scripts/test-client.sh

test-host: TEST_HOOKS = ON
test-host: host
	cd $(BUILD_DIR)/host && ctest --output-on-failure -j 2

# The client inside the real host (its test build), driven through WebKitWebDriver.
test-desktop: test-host
	@scripts/test-desktop.sh

# The Debian package of the same build, checked by lintian: an error or a warning fails.
test-package: host
	@scripts/test-package.sh $(BUILD_DIR)/host

test: test-client test-host test-desktop test-package
	@echo "make test: all suites passed"

# The test build carries a placeholder Tenor key, so the GIF picker asks Tenor: the browser tests route that
# address to the local service's stand-in, the desktop scenario finds it unreachable.
TEST_TENOR_KEY ?= qn-test-placeholder
test test-client test-host test-desktop test-package: TENOR_KEY = $(TEST_TENOR_KEY)
test test-client test-host test-desktop test-package: export QN_TENOR_KEY = $(TEST_TENOR_KEY)

bench: build
	@bench/run-all.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) client/dist

# Local service alone (make devservice DEVSERVICE_PORT=9000); it serves client/dist to browsers once built.
DEVSERVICE_PORT ?= 8787
devservice: setup
	cd devservice && npm run --silent start -- --port $(DEVSERVICE_PORT) $(if $(filter ON on 1 TRUE true YES yes,$(DEV_SERVER)),--dev)

# Debian package of the host (build/host/packages/quillnest_<version>_<arch>.deb).
package: host
	cd $(BUILD_DIR)/host && cpack -G DEB
