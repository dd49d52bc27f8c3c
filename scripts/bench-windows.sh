#!/usr/bin/env bash
# The Windows window at scale: quorvin.exe against quorvin-unpack.exe under Wine, on a virtual
# screen, on the bench's workloads of 10,000 and of 100,000 entries.
#
#   scripts/bench-windows.sh [EXE_DIR [REPEATS]]      (defaults build-win64, 3)
#
# EXE_DIR holds quorvin.exe and quorvin-unpack.exe (scripts/test-windows.sh builds them); the
# archives are written by the native build/quorvin-bench (scripts/build.sh). For each repetition
# the command line unpacks the archive, then the window is started, the two paths are typed in,
# and the time goes from the press of "Распаковать" to the finish line in Extract.log. The
# command line's figure is its whole run less the start of a Wine program (the median time of
# quorvin-unpack.exe with no arguments): the window's does not hold its start either. After each
# window run its list is copied (Ctrl+A, Ctrl+C) and compared with the paths written. A
# measurement: the exit status is 0 whatever the figures, 1 when something could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
ExeDir=$(cd "${1:-build-win64}" && pwd)
Repeats=${2:-3}
Bench=$PWD/build/quorvin-bench
Work=$ExeDir/bench-windows

Fail() {
    echo "bench-windows: $*" >&2
    exit 1
}
for Tool in Xvfb xdotool python3; do
    command -v "$Tool" >/dev/null || Fail "$Tool is not installed"
done
Wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
WineServer=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[[ -x $Wine ]] || Fail "wine64 is not installed"
for File in "$ExeDir/quorvin.exe" "$ExeDir/quorvin-unpack.exe" "$Bench"; do
    [[ -x $File || -f $File ]] || Fail "no $File"
done

rm -rf "$Work"
mkdir -p "$Work"
export WINEPREFIX=$Work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

Display=90
while [[ -e /tmp/.X$Display-lock || -e /tmp/.X11-unix/X$Display ]]; do
    Display=$((Display + 1))
done
export DISPLAY=:$Display
XvfbPid=
Cleanup() {
    "$WineServer" -k 2>/dev/null || true
    [[ -z $XvfbPid ]] || { kill "$XvfbPid" 2>/dev/null; wait "$XvfbPid" 2>/dev/null; } || true
    rm -rf "$Work/archives"
}
trap Cleanup EXIT
trap 'exit 130' INT TERM
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XvfbPid=$!

WaitFor() {
    local Deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < Deadline)) || return 1
        sleep 0.05
    done
}
WindowNamed() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
HasWindow() { [[ -n $(WindowNamed "$1") ]]; }
WinPath() { echo "Z:${1//\//\\}"; }
Now() { date +%s.%N; }
Seconds() { python3 -c "print(f'{$2 - $1:.3f}')"; }
Median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

WaitFor 20 xdotool getmouselocation >/dev/null 2>&1 || Fail "Xvfb did not start"
# The same prefix as the window's smoke test.
source tests/windows/wine-prefix.sh
MakeWinePrefix "$Work"

# The start of a Wine program, which the command line's figure is taken without.
Starts=()
for _ in 1 2 3; do
    Start=$(Now)
    "$Wine" "$ExeDir/quorvin-unpack.exe" >/dev/null 2>&1 || true
    Starts+=("$(Seconds "$Start" "$(Now)")")
done
Startup=$(Median "${Starts[@]}")

# Client coordinates of the boxes, the button and the list (window/FrmMainDef.cpp).
ClientWidth=672
ClientHeight=530
RunWindow() { # ARCHIVE OUT: prints the seconds from the press to the finish line
    local Archive=$1 Out=$2 Window Border Top
    (cd "$Work" && exec "$Wine" "$ExeDir/quorvin.exe") >>"$Work/quorvin.log" 2>&1 &
    local AppPid=$!
    WaitFor 60 HasWindow 'Распаковщик' || Fail "the window did not appear"
    Window=$(WindowNamed 'Распаковщик')
    eval "$(xdotool getwindowgeometry --shell "$Window")"
    Border=$(((WIDTH - ClientWidth) / 2))
    Top=$((HEIGHT - ClientHeight - Border))
    Click() { xdotool mousemove --window "$Window" $(($1 + Border)) $(($2 + Top)) click 1; }
    sleep 0.5
    Click 301 35 && xdotool key ctrl+a && xdotool type --delay 5 "$(WinPath "$Archive")"
    Click 301 65 && xdotool key ctrl+a && xdotool type --delay 5 "$(WinPath "$Out")"
    sleep 0.3
    Finished() {
        [[ -f $Out/Extract.log ]] && tail -c 16 "$Out/Extract.log" | grep -q '=== Finish ==='
    }
    local Start
    Start=$(Now)
    Click 614 37
    WaitFor 3600 Finished || Fail "the window's run did not finish"
    Seconds "$Start" "$(Now)"
    # The list, through the clipboard, once its last lines are in.
    sleep 0.5
    Click 300 300 && xdotool key ctrl+a ctrl+c
    sleep 1
    python3 -c 'import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())' \
        >"$Work/list.txt" 2>/dev/null || : >"$Work/list.txt"
    xdotool windowfocus "$Window" key alt+F4 2>/dev/null || true
    WaitFor 30 eval '! kill -0 '"$AppPid"' 2>/dev/null' || kill "$AppPid"
    wait "$AppPid" 2>/dev/null || true
}

ListIsWhole() { # OUT COUNT: the list holds every path written, in order
    local Out=$1 Count=$2 Digits=${#2}
    python3 - "$Work/list.txt" "$(WinPath "$Out")" "$Count" "$Digits" <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
out, count, digits = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sys.exit(lines != [f"{out}\\{i:0{digits}}.wav" for i in range(count)])
EOF
}

printf '%-7s %7s %4s %10s %10s %7s %6s %s\n' load entries reps "cli s" "window s" ratio "<1.50" list
mkdir -p "$Work/archives"
for Load in medium small; do
    Archive=$Work/archives/$Load.pak
    "$Bench" --write "$Load" "$Archive"
    Count=$([[ $Load == small ]] && echo 100000 || echo 10000)
    Out=$Work/archives/out
    CliTimes=() WindowTimes=() Lists=ok
    for ((Rep = 0; Rep < Repeats; ++Rep)); do
        rm -rf "$Out"
        Start=$(Now)
        "$Wine" "$ExeDir/quorvin-unpack.exe" "$(WinPath "$Archive")" "$(WinPath "$Out")" >/dev/null ||
            Fail "quorvin-unpack.exe failed"
        CliTimes+=("$(python3 -c "print(f'{$(Now) - $Start - $Startup:.3f}')")")
        rm -rf "$Out"
        WindowTimes+=("$(RunWindow "$Archive" "$Out")")
        # An empty copy is the clipboard's failure (Wine hands large texts over to X11 in
        # pieces, which not every reader takes), no verdict on the list.
        if [[ ! -s $Work/list.txt ]]; then
            [[ $Lists != ok ]] || Lists=unchecked
        elif ! ListIsWhole "$Out" "$Count"; then
            Lists=INCOMPLETE
        fi
        echo "bench-windows: $Load: quorvin-unpack.exe ${CliTimes[-1]} s, quorvin.exe" \
            "${WindowTimes[-1]} s, list $Lists" >&2
    done
    rm -rf "$Out"
    Cli=$(Median "${CliTimes[@]}")
    Window=$(Median "${WindowTimes[@]}")
    Ratio=$(python3 -c "print(f'{$Window / $Cli:.3f}')")
    Verdict=$(python3 -c "print('PASS' if $Ratio <= 1.5 else 'OVER')")
    printf '%-7s %7d %4d %10.3f %10.3f %7s %6s %s\n' "$Load" "$Count" "$Repeats" "$Cli" "$Window" \
        "$Ratio" "$Verdict" "$Lists"
done
echo "(the start of a Wine program, taken off the command line's figures: $Startup s)"
