#!/usr/bin/env bash
# Configures and builds into build/:
#
#   scripts/build.sh          the programs: build/quorvin, build/quorvin-unpack and
#                             build/quorvin-samples
#   scripts/build.sh --all    everything: the programs, the tests and the benchmarks
#
# Each installs first the Debian packages it needs (scripts/bootstrap.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
--all)
    scripts/bootstrap.sh build test
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
        -DQUORVIN_BENCH=ON >/dev/null
    cmake --build build
    ;;
"")
    scripts/bootstrap.sh build
    # A build made for the tests keeps its settings; a new one leaves the tests out, which need
    # packages of their own.
    options=()
    [ -f build/CMakeCache.txt ] || options=(-DBUILD_TESTING=OFF -DQUORVIN_BENCH=OFF)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
    cmake --build build --target quorvin quorvin-unpack quorvin-samples
    ;;
*)
    echo "usage: scripts/build.sh [--all]" >&2
    exit 2
    ;;
esac
