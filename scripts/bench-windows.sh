#!/usr/bin/env bash
# The Windows programs at scale under Wine: quorvin.exe against quorvin-unpack.exe, on a virtual
# screen, on the bench's workloads of 10,000 and of 100,000 entries; and quorvin-unpack.exe against
# its floor, quorvin-floor.exe, on archives of 8,000 and of 20,000 entries.
#
#   scripts/bench-windows.sh [EXE_DIR [REPEATS [WORKLOAD...]]]
#
# Defaults: build-win64, 3, and the window's two workloads (medium: 10,000 x 64 KiB, small:
# 100,000 x 1 KiB); files (8,000 and 20,000 x 1 KiB, the command line against its floor) runs
# when it is named. The quorvin-unpack.exe measured is EXE_DIR's, or the one QUORVIN_UNPACK_EXE
# names (an older build's, say).
#
# The window's workloads: EXE_DIR holds quorvin.exe, quorvin-unpack.exe, read-list.exe and
# drive-form.exe (the places and texts of the window's controls, read through their handles;
# scripts/test-windows.sh builds them); the archives are written by the native build/quorvin-bench
# (scripts/build.sh --all). For each repetition the command line unpacks the archive, then the
# window is started, the two paths are typed in, and the time goes from the press of
# "Распаковать" to the finish line in Extract.log. The command line's figures are its whole run
# less the start of a Wine program (the median of quorvin-unpack.exe with no arguments): the
# window's do not hold its start either.
# After each window run its list is read from the window (read-list.exe) until it holds every path
# written, in order: "INCOMPLETE" when it still does not 10 s after the finish line.
#
# The ratios are the median of each repetition's own, the two sides of which ran back to back:
# of the time taken, and of the processor time of the program's own process (which holds no
# other program's load, but neither Wine's server nor the X server).
#
# files: EXE_DIR holds quorvin-unpack.exe and quorvin-floor.exe (bench/win32/FloorUnpack.cpp:
# the same files and log made with nothing but CreateFileW, WriteFile and CloseHandle); the
# archives are written here. Under Wine a look for a name that does not exist reads the whole
# folder, so what a run costs per file grows with the folder, and the floor's cost shows how much
# of that no program can avoid. For each repetition both programs unpack the archive back to
# back, each into a fresh folder, the one that goes first taking turns; their figures are their
# whole runs less the start of a Wine program (the median of quorvin-floor.exe with no
# arguments), and the ratios those of each repetition's pair, against the target 1.25. The first
# repetition checks that both made the same files and the same log.
#
# A measurement: the exit status is 0 whatever the figures, 1 when something could not be
# measured.
set -euo pipefail
cd "$(dirname "$0")/.."
ExeDir=$(cd "${1:-build-win64}" && pwd)
Repeats=${2:-3}
Loads=("${@:3}")
((${#Loads[@]})) || Loads=(medium small)
Bench=$PWD/build/quorvin-bench
UnpackExe=${QUORVIN_UNPACK_EXE:-$ExeDir/quorvin-unpack.exe}
Work=$ExeDir/bench-windows

Fail() {
    echo "bench-windows: $*" >&2
    exit 1
}
# What the workloads asked for need: the window's, a display and its helpers; files, the floor.
WindowLoads=0 FilesLoads=0
for Load in "${Loads[@]}"; do
    case $Load in
    medium | small) WindowLoads=1 ;;
    files) FilesLoads=1 ;;
    *) Fail "no workload $Load (medium, small, files)" ;;
    esac
done
Tools=(python3) Needed=()
((WindowLoads == 0)) ||
    Tools+=(Xvfb xdotool) Needed+=("$ExeDir"/{quorvin,read-list,drive-form}.exe "$Bench")
((FilesLoads == 0)) || Needed+=("$ExeDir/quorvin-floor.exe")
for Tool in "${Tools[@]}"; do
    command -v "$Tool" >/dev/null || Fail "$Tool is not installed"
done
# shellcheck source=tests/windows/wine-prefix.sh
source tests/windows/wine-prefix.sh
FindWine
for File in "$UnpackExe" "${Needed[@]}"; do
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
# A display of our own (tests/windows/display.sh), for the window.
# shellcheck source=tests/windows/display.sh
source "tests/windows/display.sh"
((WindowLoads == 0)) || StartDisplay "$Work" 1024x768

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

((WindowLoads == 0)) || WaitFor 20 xdotool getmouselocation >/dev/null 2>&1 ||
    Fail "Xvfb did not start"
# The same prefix as the window's smoke test.
MakeWinePrefix "$Work"

# EXE: prints the median seconds and processor time of its start under Wine (run with no
# arguments, it only says how it is used).
StartOf() {
    local Walls=() Cpus=() Wall Cpu
    for _ in 1 2 3; do
        read -r Wall Cpu _ <<<"$(Timed "$Wine" "$1")"
        Walls+=("$Wall") Cpus+=("$Cpu")
    done
    echo "$(Median "${Walls[@]}") $(Median "${Cpus[@]}")"
}
# The start of a Wine program, which the command line's figures are taken without: for the
# window's workloads that of quorvin-unpack.exe, for files the bare start of the floor, on both
# sides.
((WindowLoads == 0)) || read -r StartWall StartCpu <<<"$(StartOf "$UnpackExe")"
((FilesLoads == 0)) ||
    read -r FloorStartWall FloorStartCpu <<<"$(StartOf "$ExeDir/quorvin-floor.exe")"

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

# LOAD: the window against the command line, one row of the table.
MeasureWindow() {
    local Load=$1 Archive=$Work/archives/$1.pak Count Out=$Work/archives/out
    "$Bench" --write "$Load" "$Archive"
    Count=$([[ $Load == small ]] && echo 100000 || echo 10000)
    local CliTimes=() WindowTimes=() Ratios=() CpuRatios=() Lists=ok
    local Rep Result Cli CliCpu Status Window WindowCpu Whole List
    for ((Rep = 0; Rep < Repeats; ++Rep)); do
        rm -rf "$Out"
        Result=$(Timed "$Wine" "$UnpackExe" "$(WinPath "$Archive")" "$(WinPath "$Out")")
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
    local Ratio Verdict
    Ratio=$(Median "${Ratios[@]}")
    Verdict=$(python3 -c "print('PASS' if $Ratio <= 1.5 else 'OVER')")
    printf '%-7s %7d %4d %9.3f %9.3f %6.3f %5s %9.3f %s\n' "$Load" "$Count" "$Repeats" \
        "$(Median "${CliTimes[@]}")" "$(Median "${WindowTimes[@]}")" "$Ratio" "$Verdict" \
        "$(Median "${CpuRatios[@]}")" "$Lists"
}

# COUNT PATH: a sound archive of COUNT WAV entries of 1 KiB, back to back after the table.
WriteFilesArchive() {
    python3 - "$@" <<'EOF'
import random, struct, sys
count, path = int(sys.argv[1]), sys.argv[2]
size, first = 1024, 256 + 12 * count
head = bytearray(256)
head[0:3] = b"SND"
struct.pack_into("<i", head, 4, count)
table = b"".join(struct.pack("<iii", 0x20, first + i * size, size) for i in range(count))
with open(path, "wb") as archive:
    archive.write(head + table + random.Random(count).randbytes(count * size))
EOF
}
# EXE ARCHIVE OUT: the program unpacks ARCHIVE into OUT; prints the seconds it took and its
# processor time, less the start of a Wine program.
RunLessStart() {
    local Wall Cpu Status
    read -r Wall Cpu Status <<<"$(Timed "$Wine" "$1" "$(WinPath "$2")" "$(WinPath "$3")")"
    [[ $Status == 0 ]] || Fail "${1##*/} ended with status $Status"
    echo "$(Calc "$Wall - $FloorStartWall") $(Calc "$Cpu - $FloorStartCpu")"
}
# COUNT: quorvin-unpack.exe against its floor, one row of the table.
MeasureFiles() {
    local Count=$1 Archive=$Work/archives/files-$1.pak
    local UnpackOut=$Work/archives/out-unpack FloorOut=$Work/archives/out-floor
    WriteFilesArchive "$Count" "$Archive"
    local UnpackTimes=() FloorTimes=() Ratios=() CpuRatios=()
    local Rep Unpack UnpackCpu Floor FloorCpu
    for ((Rep = 0; Rep < Repeats; ++Rep)); do
        rm -rf "$UnpackOut" "$FloorOut"
        if ((Rep % 2 == 0)); then
            Unpack=$(RunLessStart "$UnpackExe" "$Archive" "$UnpackOut")
            Floor=$(RunLessStart "$ExeDir/quorvin-floor.exe" "$Archive" "$FloorOut")
        else
            Floor=$(RunLessStart "$ExeDir/quorvin-floor.exe" "$Archive" "$FloorOut")
            Unpack=$(RunLessStart "$UnpackExe" "$Archive" "$UnpackOut")
        fi
        # The same work on both sides: the same files, and logs of the same lines.
        ((Rep > 0)) || diff -rq "$UnpackOut" "$FloorOut" >&2 ||
            Fail "quorvin-unpack.exe and quorvin-floor.exe made different folders"
        read -r Unpack UnpackCpu <<<"$Unpack"
        read -r Floor FloorCpu <<<"$Floor"
        UnpackTimes+=("$Unpack") FloorTimes+=("$Floor")
        Ratios+=("$(Calc "$Unpack / $Floor")") CpuRatios+=("$(Calc "$UnpackCpu / $FloorCpu")")
        echo "bench-windows: files $Count: quorvin-unpack.exe $Unpack s (cpu $UnpackCpu s)," \
            "quorvin-floor.exe $Floor s (cpu $FloorCpu s), ratio ${Ratios[-1]}" \
            "(cpu ${CpuRatios[-1]})" >&2
    done
    rm -rf "$UnpackOut" "$FloorOut" "$Archive"
    local Ratio Verdict
    Ratio=$(Median "${Ratios[@]}")
    Verdict=$(python3 -c "print('PASS' if $Ratio <= 1.25 else 'OVER')")
    printf '%-7s %7d %4d %9.3f %9.3f %6.3f %5s %9.3f\n' files "$Count" "$Repeats" \
        "$(Median "${UnpackTimes[@]}")" "$(Median "${FloorTimes[@]}")" "$Ratio" "$Verdict" \
        "$(Median "${CpuRatios[@]}")"
}

mkdir -p "$Work/archives"
Heading=
for Load in "${Loads[@]}"; do
    if [[ $Load == files ]]; then
        [[ $Heading == files ]] ||
            printf '%-7s %7s %4s %9s %9s %6s %5s %9s\n' load entries reps "cli s" "floor s" ratio \
                "<1.25" "cpu ratio"
        Heading=files
        MeasureFiles 8000
        MeasureFiles 20000
    else
        [[ $Heading == window ]] ||
            printf '%-7s %7s %4s %9s %9s %6s %5s %9s %s\n' load entries reps "cli s" "window s" \
                ratio "<1.50" "cpu ratio" list
        Heading=window
        MeasureWindow "$Load"
    fi
done
((WindowLoads == 0)) ||
    echo "(the start of a Wine program, taken off the command line's figures: $StartWall s," \
        "cpu $StartCpu s)"
((FilesLoads == 0)) ||
    echo "(the start of a Wine program, taken off both sides' figures in files:" \
        "$FloorStartWall s, cpu $FloorStartCpu s)"
