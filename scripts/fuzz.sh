#!/usr/bin/env bash
# Builds the fuzz target into build-fuzz/ (clang++, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes the unpacking run for SECONDS (60 unless given).
#
#   scripts/fuzz.sh [SECONDS]
#
# The fuzzer starts from tests/fuzz/corpus and tests/fuzz/regressions, and grows a corpus of its
# own in build-fuzz/fuzz/corpus, kept from run to run (remove build-fuzz/fuzz to start over). Its
# output goes to build-fuzz/fuzz/fuzz.log; a crash leaves its input in build-fuzz/fuzz/artifacts.
# The last line reads "fuzz: N runs in S s, no crash", or starts with "fuzz: CRASH"; the exit
# status is non-zero on a crash or on any other failure.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

scripts/bootstrap.sh fuzz

work=build-fuzz/fuzz
mkdir -p build-fuzz "$work/corpus" "$work/artifacts"
build_log=$work/build.log
if ! {
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
        -DQUORVIN_FUZZ=ON -DQUORVIN_WINDOW=OFF -DBUILD_TESTING=OFF -DQUORVIN_BENCH=OFF &&
        cmake --build build-fuzz --target quorvin-fuzz
} >"$build_log" 2>&1; then
    tail -n 40 "$build_log" >&2
    echo "fuzz: build failed (see $build_log)" >&2
    exit 2
fi

cp tests/fuzz/corpus/* "$work/corpus/"

# Every input is unpacked into a folder of its own under a temporary folder; a memory file system
# keeps that fast. The whole folder goes at the end, with whatever a crash left in it.
tmp_parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_parent=/dev/shm
scratch=$(mktemp -d "$tmp_parent/quorvin-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

log=$work/fuzz.log
TMPDIR=$scratch build-fuzz/quorvin-fuzz -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict=tests/fuzz/pak.dict \
    -artifact_prefix="$work/artifacts/" "$work/corpus" tests/fuzz/regressions \
    >"$log" 2>&1 &
fuzzer=$!
stopped=0
trap 'stopped=1; kill -INT "$fuzzer" 2>/dev/null || true' INT TERM
status=0
wait "$fuzzer" || status=$?
# A signal ends the first wait early; the second one waits for the fuzzer to finish.
if ((stopped)); then
    wait "$fuzzer" 2>/dev/null || true
fi
trap - INT TERM

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
if ((stopped)); then
    echo "fuzz: stopped after ${runs:-?} runs, no crash so far; log: $log"
    exit 130
fi
if ((status != 0)); then
    tail -n 60 "$log" >&2
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    echo "fuzz: CRASH (exit $status) after ${runs:-?} runs; input: ${artifact:-none saved}; log: $log"
    exit 1
fi
if [ -n "$done_line" ]; then
    echo "$done_line"
fi
echo "fuzz: ${runs:-?} runs in $seconds s, no crash"
