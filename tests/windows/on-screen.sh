#!/usr/bin/env bash
# Runs a Windows test program of the window under Wine, on a virtual screen of its own and in a
# Wine prefix of its own, made as for the smoke test (wine-prefix.sh) and kept for later runs:
#
#   tests/windows/on-screen.sh [--pixels-per-inch N] WORK_DIR PROGRAM.exe [ARGUMENT...]
#
# The prefix and the logs of Xvfb and of the prefix's making go to WORK_DIR. With
# --pixels-per-inch, the prefix's screen has N pixels to the inch instead of 96 (a prefix is
# made for one setting: give each its own WORK_DIR). The program's status is the script's.
set -euo pipefail

PixelsPerInch=
if [[ ${1:-} == --pixels-per-inch ]]; then
    PixelsPerInch=${2:-}
    [[ $PixelsPerInch =~ ^[0-9]+$ ]] || {
        echo "$0: --pixels-per-inch takes a number" >&2
        exit 2
    }
    shift 2
fi
if [[ $# -lt 2 ]]; then
    echo "usage: $0 [--pixels-per-inch N] WORK_DIR PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
Work=$(mkdir -p "$1" && cd "$1" && pwd)
Program=$2
shift 2

Fail() {
    echo "on-screen: FAILED: $*" >&2
    exit 1
}
WinPath() { echo "Z:${1//\//\\}"; }
# shellcheck source=tests/windows/wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
FindWine
command -v Xvfb >/dev/null || Fail "Xvfb is not installed"

export WINEPREFIX=$Work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

XvfbPid=
Cleanup() {
    "$WineServer" -k 2>/dev/null || true
    if [[ -n $XvfbPid ]]; then
        kill "$XvfbPid" 2>/dev/null || true
        wait "$XvfbPid" 2>/dev/null || true
    fi
}
trap Cleanup EXIT

# A display of our own (tests/windows/display.sh).
# shellcheck source=tests/windows/display.sh
source "$(dirname "$0")/display.sh"
StartDisplay "$Work" 1600x1200

# The prefix's wineserver, started away from the caller's streams: CTest waits for whatever holds
# them open.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    rm -rf "$WINEPREFIX"
    MakeWinePrefix "$Work" </dev/null >/dev/null 2>"$Work/prefix.log" ||
        Fail "the prefix was not made (see $Work/prefix.log)"
    if [[ -n $PixelsPerInch ]]; then
        # Where Wine reads the screen's pixels to the inch, and where Windows keeps them.
        for Key in 'HKCU\Control Panel\Desktop' \
            'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
            "$Wine" reg add "$Key" /v LogPixels /t REG_DWORD /d "$PixelsPerInch" /f \
                </dev/null >>"$Work/prefix.log" 2>&1 || Fail "cannot set LogPixels in $Key"
        done
    fi
    "$WineServer" -k 2>/dev/null || true
    "$WineServer" -w 2>/dev/null || true
fi
"$WineServer" -p </dev/null >/dev/null 2>&1

"$Wine" "$Program" "$@" </dev/null
