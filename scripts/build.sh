#!/usr/bin/env bash
# Configures and builds into build/ (or $TEZ_BUILD_DIR) with Ninja, in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TEZ_BUILD_DIR:-build}
BUILD_TYPE=${TEZ_BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@"
