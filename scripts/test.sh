#!/usr/bin/env bash
# Installs what is needed, builds with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CMAKE_ARGS="-DMORVATEK_WERROR=ON ${CMAKE_ARGS:-}" scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j2)
# A short smoke run of every fuzz target (README: how to run them longer).
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
fi
