#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it for SECONDS (default 90) on a
# seed corpus of the test fixtures, the sample and, where it exists, the folder
# of real drawings beside the repository. Inputs that fail are left in
# build-fuzz/findings/; copy each into tests/regressions/ once it is fixed.
set -euo pipefail
seconds=${1:-90}
cd "$(dirname "$0")/.."

cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPOLYXY_FUZZ=ON -DPOLYXY_TESTS=OFF >/dev/null
cmake --build build-fuzz -j 8 --target convert_fuzzer

seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds" build-fuzz/findings build-fuzz/grown
cp tests/e2e/fixtures/*.plt examples/*.plt "$seeds"/
[ -d tests/regressions ] && cp tests/regressions/* "$seeds"/ 2>/dev/null || true
[ -d ../shared/corpus ] && cp ../shared/corpus/* "$seeds"/

build-fuzz/fuzz/convert_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ \
    build-fuzz/grown "$seeds"
