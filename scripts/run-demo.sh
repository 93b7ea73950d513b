#!/usr/bin/env bash
# Installs what is needed, builds, and starts the reference server with its demo database on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
data_dir=${MORVATEK_DEMO_DIR:-$HOME/.local/share/morvatek-demo}
mkdir -p "$data_dir"
exec "${BUILD_DIR:-build}/appserver/morvatek-server" --demo --db "$data_dir/demo.sqlite" --listen 127.0.0.1 --port 9090
