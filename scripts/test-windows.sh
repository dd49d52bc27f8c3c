#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and runs their tests under Wine:
#
#   build-win64/  64-bit programs (quorvin.exe, quorvin-unpack.exe, ...), tests run under Wine
#   build-win32/  32-bit programs, built only: this machine runs no 32-bit Windows code
#
# and packs each build's programs with their read-me into a .zip for Windows users:
# build-win64/quorvin-VERSION-win64.zip and build-win32/quorvin-VERSION-win32.zip.
#
# The tests of the run-time layer, the archive core, the command line and the sample tools run
# through CTest, with cmake/wine-run.sh in front of each, in a Wine prefix (Wine's own C: drive and
# registry) made afresh for every run: build-win64/wine-prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh windows

for arch in x86_64:build-win64 i686:build-win32; do
    toolchain=cmake/mingw-${arch%%:*}.cmake
    folder=${arch#*:}
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
    cmake --build "$folder"
    rm -f "$folder"/quorvin-*.zip
    (cd "$folder" && cpack -G ZIP >cpack.log) || {
        cat "$folder/cpack.log" >&2
        exit 1
    }
    zip=$(ls "$folder"/quorvin-*.zip)
    listed=$(cmake -E tar tf "$zip" | sed 's|^[^/]*/||' | LC_ALL=C sort | tr '\n' ' ')
    if [ "$listed" != "README.txt quorvin-pack.exe quorvin-unpack.exe quorvin.exe " ]; then
        echo "test-windows: $zip holds: $listed" >&2
        exit 1
    fi
    echo "test-windows: $zip holds $listed"
done

# One wineserver for the whole run, started here with no stream of CTest's: one started by the
# first test would hold that test's output pipes open, and CTest would wait for it to end.
export WINEPREFIX=$PWD/build-win64/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 && wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Makes the prefix, and starts Wine's own services away from CTest's streams as well.
# A plain wineboot: with --init the set-up runs twice and Wine's RPC service never starts, so
# the first window of the run would wait 10-30 s for it.
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1

ctest --test-dir build-win64 --output-on-failure --timeout 300 -j "$(nproc)"

# The window itself, driven like a user would under Xvfb: it starts, reports empty boxes, and
# unpacks an archive.
wineserver -k >/dev/null 2>&1 || true
tests/windows/gui-smoke.sh "$PWD/build-win64"
