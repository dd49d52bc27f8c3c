#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang++, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each for SECONDS (60 unless given): quorvin-fuzz, the
# unpacking run, and quorvin-fuzz-convert, the converters (TGA, PNG, 3D Studio and glTF, and the
# pack's checks of a replacement).
#
#   scripts/fuzz.sh [SECONDS]
#
# Each target starts from its seeds (tests/fuzz/corpus and tests/fuzz/regressions for the run,
# tests/fuzz/convert-corpus for the converters) and grows a corpus of its own in
# build-fuzz/fuzz/TARGET/corpus, kept from run to run (remove build-fuzz/fuzz to start over). Its
# output goes to build-fuzz/fuzz/TARGET/fuzz.log; a crash leaves its input in
# build-fuzz/fuzz/TARGET/artifacts. A line per target reads "fuzz: TARGET: N runs in S s, no
# crash", or starts with "fuzz: TARGET: CRASH"; the exit status is non-zero on a crash or on any
# other failure, and a crash in the first target still lets the second one run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

scripts/bootstrap.sh fuzz

root=build-fuzz/fuzz
mkdir -p "$root"
build_log=$root/build.log
if ! {
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
        -DQUORVIN_FUZZ=ON -DQUORVIN_WINDOW=OFF -DBUILD_TESTING=OFF -DQUORVIN_BENCH=OFF &&
        cmake --build build-fuzz --target quorvin-fuzz quorvin-fuzz-convert
} >"$build_log" 2>&1; then
    tail -n 40 "$build_log" >&2
    echo "fuzz: build failed (see $build_log)" >&2
    exit 2
fi

# Every input of the run is unpacked into a folder of its own under a temporary folder; a memory
# file system keeps that fast. The whole folder goes at the end, with whatever a crash left in it.
tmp_parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_parent=/dev/shm
scratch=$(mktemp -d "$tmp_parent/quorvin-fuzz.XXXXXX")
fuzzer=
stopped=0
trap 'rm -rf "$scratch"' EXIT
trap 'stopped=1; [ -n "$fuzzer" ] && kill -INT "$fuzzer" 2>/dev/null || true' INT TERM

# fuzz_target TARGET SEEDS... [-- FLAGS...]: fuzzes build-fuzz/TARGET for $seconds from the seed
# folders, with the extra libFuzzer flags after "--"; returns 1 on a crash, 130 when stopped.
fuzz_target() {
    local target=$1
    shift
    local seeds=() flags=()
    while (($# > 0)) && [ "$1" != -- ]; do
        seeds+=("$1")
        shift
    done
    (($# > 0)) && shift
    flags=("$@")

    local work=$root/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "${seeds[0]}"/* "$work/corpus/"
    local log=$work/fuzz.log
    # Memory is held low enough that an allocation driven by what a header claims, rather than by
    # what the input holds, is a finding: no input of a few kilobytes needs half a gibibyte.
    TMPDIR=$scratch "build-fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=512 -malloc_limit_mb=512 -print_final_stats=1 "${flags[@]}" \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]:1}" >"$log" 2>&1 &
    fuzzer=$!
    local status=0
    wait "$fuzzer" || status=$?
    # A signal ends the first wait early; the second one waits for the fuzzer to finish.
    if ((stopped)); then
        wait "$fuzzer" 2>/dev/null || true
    fi
    fuzzer=

    local runs done_line artifact
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    if ((stopped)); then
        echo "fuzz: $target: stopped after ${runs:-?} runs, no crash so far; log: $log"
        return 130
    fi
    if ((status != 0)); then
        tail -n 60 "$log" >&2
        artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
        echo "fuzz: $target: CRASH (exit $status) after ${runs:-?} runs;" \
            "input: ${artifact:-none saved}; log: $log"
        return 1
    fi
    [ -n "$done_line" ] && echo "$target: $done_line"
    echo "fuzz: $target: ${runs:-?} runs in $seconds s, no crash"
}

failed=0
fuzz_target quorvin-fuzz tests/fuzz/corpus tests/fuzz/regressions -- \
    -max_len=4096 -dict=tests/fuzz/pak.dict || failed=$?
if ((failed != 130)); then
    status=0
    fuzz_target quorvin-fuzz-convert tests/fuzz/convert-corpus -- -max_len=8192 || status=$?
    ((status == 0)) || failed=$status
fi
exit "$failed"
