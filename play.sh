#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
scripts/build.sh --target tez0
exec "${TEZ_BUILD_DIR:-build}/app/tez0" "$@"
