#!/usr/bin/env bash
# The Windows window at scale: quorvin.exe against quorvin-unpack.exe under Wine, on a virtual
# screen, on the bench's workloads of 10,000 and of 100,000 entries.
#
#   scripts/bench-windows.sh [EXE_DIR [REPEATS [WORKLOAD...]]]
#
# Defaults: build-win64, 3, and both workloads (medium: 10,000 x 64 KiB, small: 100,000 x 1 KiB).
# EXE_DIR holds quorvin.exe, quorvin-unpack.exe, read-list.exe and drive-form.exe (the places and
# texts of the window's controls, read through their handles; scripts/test-windows.sh builds
# them); the archives are written by the native build/quorvin-bench (scripts/build.sh --all). For
# each repetition the command line unpacks the archive, then the window is started, the two paths
# are typed in, and the time goes from the press of "Распаковать" to the finish line in
# Extract.log. The command line's figures are its whole run less the start of a Wine program (the
# median of quorvin-unpack.exe with no arguments): the window's do not hold its start either.
# After each window run its list is read from the window (read-list.exe) until it holds every path
# written, in order: "INCOMPLETE" when it still does not 10 s after the finish line.
#
# The ratios are the median of each repetition's own, the two sides of which ran back to back:
# of the time taken, and of the processor time of the program's own process (which holds no
# other program's load, but neither Wine's server nor the X server). A measurement: the exit
# status is 0 whatever the figures, 1 when something could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
ExeDir=$(cd "${1:-build-win64}" && pwd)
Repeats=${2:-3}
Loads=("${@:3}")
((${#Loads[@]})) || Loads=(medium small)
Bench=$PWD/build/quorvin-bench
Work=$ExeDir/bench-windows

Fail() {
    echo "bench-windows: $*" >&2
    exit 1
}
for Tool in Xvfb xdotool python3; do
    command -v "$Tool" >/dev/null || Fail "$Tool is not installed"
done
# shellcheck source=tests/windows/wine-prefix.sh
source tests/windows/wine-prefix.sh
FindWine
for File in "$ExeDir"/{quorvin,quorvin-unpack,read-list,drive-form}.exe "$Bench"; do
    [[ -x $File || -f $File ]] || Fail "no $File"
done

rm -rf "$Work"
mkdir -p "$Work"
export WINEPREFIX=$Work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

XvfbPid=
Cleanup() {
    "$WineServer" -k 2>/dev/null || true
    [[ -z $XvfbPid ]] || { kill "$XvfbPid" 2>/dev/null; wait "$XvfbPid" 2>/dev/null; } || true
    rm -rf "$Work/archives"
}
trap Cleanup EXIT
trap 'exit 130' INT TERM
# A display of our own (tests/windows/display.sh).
# shellcheck source=tests/windows/display.sh
source "tests/windows/display.sh"
StartDisplay "$Work" 1024x768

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
Calc() { python3 -c "print(f'{$1:.3f}')"; }
Median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# COMMAND...: runs it with its output dropped; prints the seconds it took and its processor time.
Timed() {
    python3 - "$@" <<'EOF'
import resource, subprocess, sys, time
def cpu():  # of the children waited for, those that started this interpreter included
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
cpu_before, start = cpu(), time.monotonic()
status = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
print(f"{wall:.3f} {cpu() - cpu_before:.3f} {status}")
EOF
}
# PID: the processor time a process has had so far, user and system, in seconds.
TicksPerSecond=$(getconf CLK_TCK)
CpuSeconds() { awk -v Hz="$TicksPerSecond" '{printf "%.3f", ($14 + $15) / Hz}' "/proc/$1/stat"; }

WaitFor 20 xdotool getmouselocation >/dev/null 2>&1 || Fail "Xvfb did not start"
# The same prefix as the window's smoke test.
MakeWinePrefix "$Work"

# The start of a Wine program, which the command line's figures are taken without.
StartWalls=() StartCpus=()
for _ in 1 2 3; do
    read -r Wall Cpu _ <<<"$(Timed "$Wine" "$ExeDir/quorvin-unpack.exe")"
    StartWalls+=("$Wall") StartCpus+=("$Cpu")
done
StartWall=$(Median "${StartWalls[@]}")
StartCpu=$(Median "${StartCpus[@]}")

ListIsWhole() { # OUT COUNT: the list read last holds every path written, in order
    local Out=$1 Count=$2 Digits=${#2}
    python3 - "$Work/list.txt" "$(WinPath "$Out")" "$Count" "$Digits" <<'EOF'
import sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
out, count, digits = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
sys.exit(lines != [f"{out}\\{i:0{digits}}.wav" for i in range(count)])
EOF
}

# The window's controls, found by their handles.
Drive() { "$Wine" "$ExeDir/drive-form.exe" "$@" 2>>"$Work/quorvin.log" | tr -d '\r'; }
# NAME: sets ScreenAt to the middle of the control on the screen.
Locate() {
    local Where
    Where=$(Drive where "$1") && [[ $Where =~ ^-?[0-9]+\ -?[0-9]+$'\n'(-?[0-9]+)\ (-?[0-9]+)$ ]] ||
        return 1
    ScreenAt=("${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
}
Click() { Locate "$1" && xdotool mousemove "${ScreenAt[@]}" click 1; }
TextIs() { [[ $(Drive text "$1") == "$2" ]]; }
# NAME TEXT: typed into the box, which then reads it.
TypeInto() {
    Click "$1" && xdotool key ctrl+a && xdotool type --delay 5 "$2"
    WaitFor 10 TextIs "$1" "$2" || Fail "the box '$1' does not read what was typed"
}
# ARCHIVE OUT COUNT: prints the seconds from the press to the finish line, the processor time the
# window's process had in that while, and SECONDS/READS: when the read that found the list whole
# began, after the finish line, and how many reads it took ("-" when none did within 10 s).
RunWindow() {
    local Archive=$1 Out=$2 Count=$3 Window
    (cd "$Work" && exec "$Wine" "$ExeDir/quorvin.exe") >>"$Work/quorvin.log" 2>&1 &
    local AppPid=$!
    WaitFor 60 HasWindow 'Распаковщик' || Fail "the window did not appear"
    Window=$(WindowNamed 'Распаковщик')
    WaitFor 30 Locate unpack || Fail "the unpack button cannot be found"
    TypeInto pak "$(WinPath "$Archive")"
    TypeInto ext "$(WinPath "$Out")"
    # The place of the button is read before the clock starts: the click alone is timed.
    Locate unpack || Fail "the unpack button cannot be found"
    Finished() {
        [[ -f $Out/Extract.log ]] && tail -c 16 "$Out/Extract.log" | grep -q '=== Finish ==='
    }
    local Start Cpu End Read Reads=0 Whole=-
    Cpu=$(CpuSeconds "$AppPid")
    Start=$(Now)
    xdotool mousemove "${ScreenAt[@]}" click 1
    WaitFor 3600 Finished || Fail "the window's run did not finish"
    End=$(Now)
    Cpu=$(Calc "$(CpuSeconds "$AppPid") - $Cpu")
    while [[ $Whole == - ]] && (($(Calc "$(Now) - $End" | cut -d. -f1) < 10)); do
        Read=$(Now) Reads=$((Reads + 1))
        "$Wine" "$ExeDir/read-list.exe" "$(WinPath "$Work/list.txt")" 2>>"$Work/quorvin.log" ||
            Fail "the list could not be read (see $Work/quorvin.log)"
        if ListIsWhole "$Out" "$Count"; then
            Whole=$(Calc "$Read - $End")/$Reads
        else
            sleep 0.2
        fi
    done
    echo "$(Calc "$End - $Start") $Cpu $Whole"
    xdotool windowfocus "$Window" key alt+F4 2>/dev/null || true
    WaitFor 30 eval '! kill -0 '"$AppPid"' 2>/dev/null' || kill "$AppPid"
    wait "$AppPid" 2>/dev/null || true
}

printf '%-7s %7s %4s %9s %9s %6s %5s %9s %s\n' load entries reps "cli s" "window s" ratio "<1.50" \
    "cpu ratio" list
mkdir -p "$Work/archives"
for Load in "${Loads[@]}"; do
    Archive=$Work/archives/$Load.pak
    "$Bench" --write "$Load" "$Archive"
    Count=$([[ $Load == small ]] && echo 100000 || echo 10000)
    Out=$Work/archives/out
    CliTimes=() WindowTimes=() Ratios=() CpuRatios=() Lists=ok
    for ((Rep = 0; Rep < Repeats; ++Rep)); do
        rm -rf "$Out"
        Result=$(Timed "$Wine" "$ExeDir/quorvin-unpack.exe" "$(WinPath "$Archive")" \
            "$(WinPath "$Out")")
        read -r Cli CliCpu Status <<<"$Result"
        [[ $Status == 0 ]] || Fail "quorvin-unpack.exe failed"
        Cli=$(Calc "$Cli - $StartWall")
        CliCpu=$(Calc "$CliCpu - $StartCpu")
        rm -rf "$Out"
        Result=$(RunWindow "$Archive" "$Out" "$Count")
        read -r Window WindowCpu Whole <<<"$Result"
        CliTimes+=("$Cli") WindowTimes+=("$Window")
        Ratios+=("$(Calc "$Window / $Cli")") CpuRatios+=("$(Calc "$WindowCpu / $CliCpu")")
        if [[ $Whole == - ]]; then
            Lists=INCOMPLETE List=INCOMPLETE
        else
            List="whole ${Whole%/*} s after the finish line, at read ${Whole#*/}"
        fi
        echo "bench-windows: $Load: quorvin-unpack.exe $Cli s (cpu $CliCpu s), quorvin.exe" \
            "$Window s (cpu $WindowCpu s), ratio ${Ratios[-1]} (cpu ${CpuRatios[-1]}); list $List" >&2
    done
    rm -rf "$Out"
    Ratio=$(Median "${Ratios[@]}")
    Verdict=$(python3 -c "print('PASS' if $Ratio <= 1.5 else 'OVER')")
    printf '%-7s %7d %4d %9.3f %9.3f %6.3f %5s %9.3f %s\n' "$Load" "$Count" "$Repeats" \
        "$(Median "${CliTimes[@]}")" "$(Median "${WindowTimes[@]}")" "$Ratio" "$Verdict" \
        "$(Median "${CpuRatios[@]}")" "$Lists"
done
echo "(the start of a Wine program, taken off the command line's figures: $StartWall s," \
    "cpu $StartCpu s)"
