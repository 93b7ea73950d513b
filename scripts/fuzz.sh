#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (into build-fuzz/) and runs each for SECONDS (default 15),
# starting from the seeds in fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/,
# crashes to build-fuzz/artifacts/. Exits non-zero when a target finds a fault.
#   scripts/fuzz.sh 600                # ten minutes each
#   scripts/fuzz.sh 3600 fuzz_table    # one target, an hour
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_request fuzz_hello fuzz_reply fuzz_table fuzz_json_form fuzz_proxy_header)
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMORVATEK_FUZZ=ON -DBUILD_TESTING=OFF -DMORVATEK_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" --target "${targets[@]}"
mkdir -p "$build_dir/artifacts"
for t in "${targets[@]}"; do
  mkdir -p "$build_dir/corpus/$t"
  echo "== $t: ${seconds}s"
  # Leaks are reported by the tests' sanitizer build; here Qt's own caches would be noise.
  log="$build_dir/$t.log"
  status=0
  ASAN_OPTIONS=detect_leaks=0 "$build_dir/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -max_len=1048576 -timeout=10 -artifact_prefix="$build_dir/artifacts/$t-" \
    "$build_dir/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  grep -E "DONE|SUMMARY|ERROR" "$log" || true
  [ "$status" -eq 0 ] || { tail -40 "$log" >&2; echo "$t found a fault: see $build_dir/artifacts/" >&2; exit 1; }
done
