#!/usr/bin/env bash
# Installs what is needed and builds; starts the reference server with its demo database on loopback
# in the background, then the client pointed at it. The server stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the program and the servers: the tests and benchmarks are not needed to run it.
echo "Building the program; the first start compiles it and takes several minutes."
BUILD_TARGETS="morvatek morvatek-server morvatek-demo-server" scripts/build.sh
build_dir=${BUILD_DIR:-build}
data_dir=${MORVATEK_DEMO_DIR:-$HOME/.local/share/morvatek-demo}
port=${MORVATEK_DEMO_PORT:-9090}
http_port=${MORVATEK_DEMO_HTTP_PORT:-9091}
# The database, its demo passwords and the log are for this user only.
umask 077
mkdir -p "$data_dir"
log="$data_dir/server.log"
# The demo's own certificate authority and server certificate, made on first start; the program
# trusts that authority only.
tls_dir="$data_dir/tls"
scripts/make-demo-tls.sh "$tls_dir"

"$build_dir/appserver/morvatek-demo-server" --demo --db "$data_dir/demo.sqlite" --listen 127.0.0.1 \
  --port "$port" --http-port "$http_port" --tls-cert "$tls_dir/server.pem" --tls-key "$tls_dir/server.key" \
  >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

# The server prints its HTTP side last; until then the client could not find its public address.
for _ in $(seq 1 300); do
  grep -q "HTTP side on" "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
cat "$log"
cat "$data_dir/demo.sqlite.logins.txt"
echo
# MORVATEK_DEMO_USER=SATICI (or SATICI2, YONETICI, ...) logs this machine in as that demo user.
demo_user=${MORVATEK_DEMO_USER:-DEMO}
"$build_dir/appserver/morvatek-server" --db "$data_dir/demo.sqlite" admin bind-workstation "$demo_user"
echo "Log in as $demo_user with the password listed above (this machine is bound to that demo user)."

# The public-IP page answers the loopback address, which equals the server's "public" address:
# the client then uses the LAN address, loopback as well.
MORVATEK_SERVER_PUBLIC=127.0.0.1 MORVATEK_SERVER_LAN=127.0.0.1 MORVATEK_PORT="$port" MORVATEK_TLS_CA="$tls_dir/ca.pem" \
  MORVATEK_PUBLIC_IP_URL="http://127.0.0.1:$http_port/ip.php" "$build_dir/src/morvatek"
