#!/usr/bin/env bash
# Configures and builds into build/ (override with BUILD_DIR, BUILD_TYPE, extra cmake args in CMAKE_ARGS;
# BUILD_TARGETS names the targets to build, all of them when unset).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
# shellcheck disable=SC2086 # the targets are separate words
cmake --build "$build_dir" -j"$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
