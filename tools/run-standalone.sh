#!/usr/bin/env bash
# Installs what is needed, builds the standalone program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh

build=${PINDREL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Pindrel_Standalone
exec "$build/Pindrel_artefacts/Release/Standalone/Pindrel" "$@"
