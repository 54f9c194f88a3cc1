#!/usr/bin/env bash
# Builds the state fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs it
# for a bounded time (seconds, default 300) on a copy of the committed seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}

bash tools/install-packages.sh clang libclang-rt-14-dev

build=${PINDREL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPINDREL_FUZZ=ON -DPINDREL_SANITIZE=address,undefined
cmake --build "$build" --target pindrel_fuzz_state

corpus=$(mktemp -d)
cp tests/fuzz/corpus/* "$corpus"/
export HOME=$(mktemp -d) TMPDIR=$(mktemp -d)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp ASAN_OPTIONS=detect_leaks=0
"$build/tests/pindrel_fuzz_state" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "$corpus"
