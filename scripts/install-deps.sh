#!/usr/bin/env bash
# Installs what building, testing and running need on Debian 12. Safe to run again.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  libqt6sql6-psql qtkeychain-qt6-dev libxlsxwriter-dev qt6-image-formats-plugins qt6-httpserver-dev
  qt6-websockets-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-dejavu-core xvfb xauth x11-utils
  imagemagick libbenchmark-dev g++-mingw-w64-x86-64 libssl-dev openssl unzip clang libclang-rt-14-dev
  libcairo2-dev poppler-utils libcurl4-openssl-dev libzip-dev libpq-dev postgresql haproxy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# The tests start PostgreSQL clusters of their own (scripts/pg-cluster.sh): the package makes none
# and starts no service. The file is kept (--force-confold) when the package arrives.
if ! dpkg-query -W -f='${Status}' postgresql-common 2>/dev/null | grep -q "install ok installed"; then
  $sudo mkdir -p /etc/postgresql-common
  echo "create_main_cluster = false" | $sudo tee /etc/postgresql-common/createcluster.conf >/dev/null
fi
$sudo apt-get install -y -qq --no-install-recommends -o Dpkg::Options::=--force-confold "${missing[@]}"
