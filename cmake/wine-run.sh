#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine: the emulator CTest puts in front of every test of a
# build made with cmake/mingw-x86_64.cmake.
#
#   cmake/wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# The Wine prefix is wine-prefix/ beside the program (the build folder), unless WINEPREFIX names
# another; it is made on first use. scripts/test-windows.sh starts the prefix's wineserver before
# CTest and stops it after: a wineserver started by the first test would hold CTest's pipes open.
# Started by hand, this script starts one the same way when none is running.
set -euo pipefail
program=$1
shift
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$program")" && pwd)/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=${QUORVIN_WINE:-/usr/lib/wine/wine64}
mkdir -p "$WINEPREFIX"
(
    flock 9
    # A second wineserver for the same prefix sees the first one and leaves at once (status 2).
    # A new one gets the prefix made or brought up to date, and its services started, here,
    # away from the caller's streams.
    if wineserver -p </dev/null >/dev/null 2>&1; then
        "$wine" wineboot </dev/null >/dev/null 2>&1
        # A name that starts with a dot is no hidden file on Windows (see scripts/test-windows.sh).
        "$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f </dev/null >/dev/null 2>&1
    fi
) 9>"$WINEPREFIX/.quorvin-lock"
exec "$wine" "$program" "$@"
