#!/usr/bin/env bash
# Makes docs/window.png again, the picture of the window in README.md: the Qt window on a virtual
# screen of its own, after a run over the sample texture archive, with the list filled.
#
#   scripts/screenshot-readme.sh
#
# The run unpacks samples/texture.pak into texture/, both relative to a scratch folder, so the
# list shows the same paths wherever the script runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh build screenshot
scripts/build.sh
Root=$PWD
Picture=$Root/docs/window.png

Fail() {
    echo "screenshot-readme: FAILED: $*" >&2
    exit 1
}
Work=$(mktemp -d)
XvfbPid=
WindowPid=
CleanUp() {
    [[ -z $WindowPid ]] || kill "$WindowPid" 2>/dev/null || true
    [[ -z $XvfbPid ]] || kill "$XvfbPid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$Work"
}
trap CleanUp EXIT

# A display of our own (tests/windows/display.sh).
# shellcheck source=tests/windows/display.sh
source "$Root/tests/windows/display.sh"
StartDisplay "$Work" 1024x768

cd "$Work"
"$Root/build/quorvin-samples" samples >/dev/null
QT_QPA_PLATFORM=xcb "$Root/build/quorvin" samples/texture.pak texture 2>"$Work/quorvin.log" &
WindowPid=$!
Window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Распаковщик PAK') ||
    Fail "the window did not show (see $Work/quorvin.log)"
Window=$(head -n 1 <<<"$Window")

# "Распаковать", where the window's definition puts it: 10, 20 within "Команды" at 561, 5, on a
# window of its design size.
xdotool mousemove --window "$Window" 614 37 click 1
for _ in $(seq 100); do
    grep -q '=== Finish ===' texture/Extract.log 2>/dev/null && break
    sleep 0.1
done
grep -q '=== Finish ===' texture/Extract.log 2>/dev/null || Fail "the run did not finish"
# The window comes to rest (an empty status line, the bar back at its start) before it is taken.
sleep 1

mkdir -p "$(dirname "$Picture")"
import -window "$Window" -strip "png:$Picture" || Fail "import could not take the window"
echo "screenshot-readme: wrote $Picture ($(stat -c %s "$Picture") bytes)"
