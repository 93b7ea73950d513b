#!/usr/bin/env bash
# Configures and builds into build/ (override with BUILD_DIR, BUILD_TYPE, extra cmake args in CMAKE_ARGS).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
