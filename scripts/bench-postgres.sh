#!/usr/bin/env bash
# Runs a benchmark against PostgreSQL: starts a throw-away cluster (scripts/pg-cluster.sh), makes an
# empty database in it, runs COMMAND with MORVATEK_BENCH_DB set to that database's address in a
# temporary working folder (the demo keeps its documents beside the working folder), and stops the
# cluster again, whatever COMMAND does. Exits with COMMAND's status (3: no PostgreSQL).
#   scripts/bench-postgres.sh build/bench/bench_order
#   MORVATEK_BENCH_ITEMS=1000000 scripts/bench-postgres.sh build/bench/bench_search
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
url_file=$(mktemp "${TMPDIR:-/tmp}/morvatek-bench-pg.XXXXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/morvatek-bench-work.XXXXXX")
trap '"$here/pg-cluster.sh" stop "$url_file"; rm -rf "$work"' EXIT
"$here/pg-cluster.sh" start "$url_file" >/dev/null
cluster=$(cat "$url_file")
psql=$(ls /usr/lib/postgresql/*/bin/psql | sort -V | tail -1)
"$psql" -q -v ON_ERROR_STOP=1 "$cluster" -c "CREATE DATABASE morvatek_bench"
# Fewer checkpoints while a catalogue of a million items is loaded.
"$psql" -q -v ON_ERROR_STOP=1 "$cluster" -c "ALTER SYSTEM SET max_wal_size = '4GB'" -c "SELECT pg_reload_conf()" >/dev/null
cmd=$1
shift
[[ $cmd == */* ]] && cmd=$(realpath "$cmd")
set +e
(cd "$work" && MORVATEK_BENCH_DB="${cluster%/*}/morvatek_bench" "$cmd" "$@")
status=$?
exit $status
