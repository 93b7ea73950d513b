#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests. `start FILE` creates one in a new temporary folder
# (initdb, C locale, UTF-8), runs it on a free loopback port as an unprivileged user and writes its
# address (postgresql://USER@127.0.0.1:PORT/postgres) to FILE; `stop FILE` stops it and removes the
# folder and FILE. `restart FILE` restarts the running cluster; `down FILE` stops it keeping its data
# and `up FILE` starts it again on the same port (tests of a database that goes away and comes
# back). Exits 3 when PostgreSQL is not installed.
# initdb refuses root, so as root the cluster runs as the user "morvatek-test" (made when missing).
set -euo pipefail

bindir() {
  local d
  for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && echo "$d"; done | sort -V | tail -1
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u morvatek-test -- "$@"; else "$@"; fi
}

# A random port nothing listens on; the start below retries when one is taken meanwhile.
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

server_options() {
  echo "-h 127.0.0.1 -p $1 -k $2 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300"
}

usage() { echo "usage: $0 start|stop|restart|down|up FILE" >&2; exit 2; }

cmd=${1:-}; file=${2:-}
[ -n "$cmd" ] && [ -n "$file" ] || usage
bin=$(bindir)
[ -n "$bin" ] || { echo "PostgreSQL is not installed (initdb not found): its tests are skipped" >&2; exit 3; }

case "$cmd" in
start)
  if [ "$(id -u)" -eq 0 ] && ! id morvatek-test >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin morvatek-test
  fi
  [ -f "$file.dir" ] && "$0" stop "$file"
  dir=$(mktemp -d "${TMPDIR:-/tmp}/morvatek-pg.XXXXXX")
  echo "$dir" >"$file.dir"
  [ "$(id -u)" -eq 0 ] && chown morvatek-test "$dir"
  owner=$(as_owner id -un)
  as_owner "$bin/initdb" -D "$dir/data" -U "$owner" -A trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  # Another process may take the port between the probe and the start: try a few.
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "$(server_options "$port" "$dir")" >/dev/null 2>&1; then
      echo "$port" >"$dir/port"
      echo "postgresql://$owner@127.0.0.1:$port/postgres" >"$file"
      cat "$file"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2
  exit 1
  ;;
stop)
  dir=$(cat "$file.dir" 2>/dev/null || true)
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$file" "$file.dir"
  ;;
restart|down|up)
  dir=$(cat "$file.dir")
  case "$cmd" in
  restart) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null ;;
  down) as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null ;;
  up) as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "$(server_options "$(cat "$dir/port")" "$dir")" >/dev/null ;;
  esac
  ;;
*)
  usage ;;
esac
