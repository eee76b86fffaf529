#!/usr/bin/env bash
# Builds the fuzz target with clang, in blocks of 512 bytes, and runs it for
# SECONDS (default 90), with the byte classifier FORM (plain, sse2, avx2,
# avx512bw; by default the widest that runs here). The seeds live in the repository: the test fixtures,
# the stored regressions, the sample and a few drawings made by
# bench/generate_drawing; the folder of real drawings beside the repository
# joins them where it exists. Inputs that fail are left in
# build-fuzz/findings/; copy each into tests/regressions/, named after the
# fault, once it is fixed.
set -euo pipefail
seconds=${1:-90}
form=${2:-}
cd "$(dirname "$0")/.."

cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPOLYXY_FUZZ=ON -DPOLYXY_SMALL_BLOCKS=ON -DPOLYXY_TESTS=OFF >/dev/null
cmake --build build-fuzz -j 8 --target convert_fuzzer generate_drawing

seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds" build-fuzz/findings build-fuzz/grown
cp tests/e2e/fixtures/*.plt examples/*.plt "$seeds"/
find tests/regressions -type f ! -name '*.md' -exec cp {} "$seeds"/ \;
for seed in 1 2 3 4 5; do
    build-fuzz/bench/generate_drawing "$((seed * 1500))" "$seed" > "$seeds/generated-$seed.plt"
done
[ -d ../shared/corpus ] && cp ../shared/corpus/* "$seeds"/

# Inputs of up to 16 blocks, so that each crosses many block ends.
POLYXY_FORM=$form build-fuzz/fuzz/convert_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ \
    build-fuzz/grown "$seeds"
