#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh
scripts/build.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/tez0-runtime-$(id -u)}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
cd "${TEZ_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
