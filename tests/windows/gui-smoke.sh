#!/usr/bin/env bash
# The window of quorvin.exe under Wine, on a virtual screen, driven like a user drives it:
#
#   tests/windows/gui-smoke.sh EXE_DIR
#
# EXE_DIR holds quorvin.exe, send-drop-files.exe (the shell's drop of files), read-list.exe
# (the read-back of the list) and drive-form.exe (the places and texts of the controls, read
# through their handles: nothing here knows a place on the screen beforehand, and every wait is
# for something the window shows); the Wine prefix, the archive, the output folder, the log of
# the program and the screenshot go to EXE_DIR/gui-smoke/. Needs wine64, Xvfb, xdotool and
# ImageMagick's import. Exits non-zero with a message on the first check that fails.

set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 EXE_DIR" >&2
    exit 2
fi
ExeDir=$(cd "$1" && pwd)
Exe=$ExeDir/quorvin.exe
Repo=$(cd "$(dirname "$0")/../.." && pwd)
Work=$ExeDir/gui-smoke

Caption='Распаковщик PAK файлов v1.0 для игры Kelvarn (Зорвельд)'

Fail() {
    echo "gui-smoke: FAILED: $*" >&2
    if [[ -s ${Work:-}/quorvin.log ]]; then
        echo "--- output of quorvin.exe:" >&2
        tail -n 40 "$Work/quorvin.log" >&2
    fi
    exit 1
}
Checked() { echo "gui-smoke: ok: $*"; }

for Tool in Xvfb xdotool import; do
    command -v "$Tool" >/dev/null || Fail "$Tool is not installed"
done
# shellcheck source=tests/windows/wine-prefix.sh
source "$(dirname "$0")/wine-prefix.sh"
FindWine
[[ -f $Exe ]] || Fail "no $Exe"

rm -rf "$Work"
mkdir -p "$Work"
export WINEPREFIX=$Work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

XvfbPid=
AppPid=
Cleanup() {
    if [[ -d $WINEPREFIX ]]; then
        "$WineServer" -k 2>/dev/null || true
    fi
    if [[ -n $XvfbPid ]]; then
        kill "$XvfbPid" 2>/dev/null || true
        wait "$XvfbPid" 2>/dev/null || true
    fi
}
trap Cleanup EXIT
# A display of our own (tests/windows/display.sh).
# shellcheck source=tests/windows/display.sh
source "$(dirname "$0")/display.sh"
StartDisplay "$Work" 1024x768

# Waits up to $1 seconds for the command after it to succeed.
WaitFor() {
    local Seconds=$1
    shift
    local Deadline=$((SECONDS + Seconds))
    until "$@"; do
        if ((SECONDS >= Deadline)); then
            return 1
        fi
        if [[ -n $AppPid ]] && ! kill -0 "$AppPid" 2>/dev/null; then
            Fail "quorvin.exe ended by itself"
        fi
        sleep 0.2
    done
}
WindowNamed() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true; }
HasWindow() { [[ -n $(WindowNamed "$1") ]]; }
HasNoWindow() { [[ -z $(WindowNamed "$1") ]]; }
# A path of this machine as the program under Wine reads it.
WinPath() { echo "Z:${1//\//\\}"; }
IsElf() { [[ -x $1 && $(head -c 4 "$1" | od -An -tx1 | tr -d ' \n') == 7f454c46 ]]; }

WaitFor 20 xdotool getmouselocation >/dev/null 2>&1 || Fail "Xvfb did not start"

# A fresh prefix (tests/windows/wine-prefix.sh).
MakeWinePrefix "$Work"
Checked "fresh Wine prefix in $WINEPREFIX"

# The archive: the sample sound archive when the sample maker is at hand, else one of a single
# 4-byte WAV entry.
Archive=$Work/sound.pak
for Candidate in "$ExeDir/quorvin-samples" "$Repo/build/quorvin-samples"; do
    if IsElf "$Candidate"; then
        "$Candidate" "$Work/samples" >/dev/null
        break
    fi
done
if [[ ! -f $Work/samples/sound.pak && -f $ExeDir/quorvin-samples.exe ]]; then
    "$Wine" "$ExeDir/quorvin-samples.exe" "$(WinPath "$Work/samples")" >/dev/null 2>&1 || true
fi
if [[ -f $Work/samples/sound.pak ]]; then
    cp "$Work/samples/sound.pak" "$Archive"
    Expected=(0.wav 1.wav 3.mp3)
else
    {
        printf 'SND\000\001\000\000\000'
        head -c 248 /dev/zero
        printf '\040\000\000\000\014\001\000\000\004\000\000\000'
        printf 'RIFF'
    } >"$Archive"
    Expected=(0.wav)
fi
Output=$Work/out
Checked "archive $Archive (${#Expected[@]} entries expected)"

# What prints and exits: into the stream it was given, without a console of its own.
Version=$("$Wine" "$Exe" --version 2>>"$Work/quorvin.log" | tr -d '\r') || true
[[ $Version =~ ^quorvin\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || Fail "quorvin.exe --version printed '$Version'"
Checked "quorvin.exe --version prints '$Version'"

# The program.
(cd "$Work" && exec "$Wine" "$Exe") >"$Work/quorvin.log" 2>&1 &
AppPid=$!
WaitFor 60 HasWindow 'Распаковщик' || Fail "no window captioned 'Распаковщик...' appeared"
Window=$(WindowNamed 'Распаковщик')
Name=$(xdotool getwindowname "$Window")
[[ $Name == "$Caption" ]] || Fail "the caption reads '$Name'"
Checked "window $Window captioned '$Name'"

# The controls, found by their handles (drive-form.exe): where each is, and what it shows.
DriveForm=$ExeDir/drive-form.exe
[[ -f $DriveForm ]] || Fail "no $DriveForm"
Drive() { "$Wine" "$DriveForm" "$@" 2>>"$Work/drive-form.log" | tr -d '\r'; }
# NAME: sets ClientAt and ScreenAt to the middle of the control, in the window's client area
# and on the screen.
Locate() {
    local Where
    Where=$(Drive where "$1") && [[ $Where =~ ^-?[0-9]+\ -?[0-9]+$'\n'-?[0-9]+\ -?[0-9]+$ ]] ||
        return 1
    ClientAt=(${Where%%$'\n'*})
    ScreenAt=(${Where#*$'\n'})
}
WaitFor 30 Locate unpack || Fail "the unpack button cannot be found (see $Work/drive-form.log)"
Checked "the unpack button is at ${ScreenAt[*]} on the screen"
# A click of the mouse on the middle of a control, as a user clicks it.
Click() {
    Locate "$1" || Fail "no control '$1' (see $Work/drive-form.log)"
    xdotool mousemove "${ScreenAt[@]}" click 1
}
TextIs() { [[ $(Drive text "$1") == "$2" ]]; }
TypeInto() {
    Click "$1"
    xdotool key ctrl+a
    xdotool type --delay 15 "$2"
    WaitFor 10 TextIs "$1" "$2" || Fail "the box '$1' reads '$(Drive text "$1")' after typing '$2'"
}
Screenshot() { import -window root "$1"; }

# Unpacking with both boxes empty: the expected error box.
Click unpack
WaitFor 15 HasWindow '^Ошибка$' || {
    Screenshot "$Work/failure.png"
    Fail "no 'Ошибка' box after pressing the unpack button with empty boxes"
}
Box=$(WindowNamed '^Ошибка$')
Checked "pressing 'Распаковать' with empty boxes shows the 'Ошибка' box"
xdotool windowfocus --sync "$Box" 2>/dev/null || true
xdotool key Return
WaitFor 10 HasNoWindow '^Ошибка$' || Fail "the 'Ошибка' box did not close on Return"
Checked "Return closes the box"

# Files dropped onto the window as the shell drops them (WM_DROPFILES), at a point of its client
# area; the two path boxes are read back after each drop.
Dropper=$ExeDir/send-drop-files.exe
[[ -f $Dropper ]] || Fail "no $Dropper"
mkdir -p "$Output"
PakPath=$(WinPath "$Archive")
OutPath=$(WinPath "$Output")
Drop() { # CONTROL PATH...: dropped onto the middle of the control
    local Onto=$1
    shift
    Locate "$Onto" || Fail "no control '$Onto' (see $Work/drive-form.log)"
    Boxes=$("$Wine" "$Dropper" "${ClientAt[@]}" "$@" 2>>"$Work/drop.log" | tr -d '\r') ||
        Fail "send-drop-files failed for a drop onto $Onto (see $Work/drop.log)"
}
ExpectBoxes() {
    [[ $Boxes == "PAK: $1"$'\n'"EXT: $2" ]] || Fail "after a drop onto $3 the boxes read: $Boxes"
    Checked "dropped onto $3: 'PAK Файл:' reads '$1', 'Извлечь в:' reads '$2'"
}
Drop list "$PakPath"
ExpectBoxes "$PakPath" "" "the list (a file)"
Drop list "$OutPath"
ExpectBoxes "$PakPath" "$OutPath" "the list (a folder)"
Drop ext "$PakPath"
ExpectBoxes "$PakPath" "$PakPath" "'Извлечь в:' (a file)"
Drop pak "$OutPath"
ExpectBoxes "$OutPath" "$PakPath" "'PAK Файл:' (a folder)"
HasNoWindow '^Quorvin$' || Fail "an error box came up after the drops"

# A real run.
TypeInto pak "$(WinPath "$Archive")"
TypeInto ext "$(WinPath "$Output")"
Checked "typed the archive and the output folder; the boxes read them"
Click unpack
Hex() { od -An -tx1 | tr -d ' \n'; }
LogFinished() {
    [[ -f $Output/Extract.log ]] &&
        [[ $(tail -c 16 "$Output/Extract.log" | Hex) == $(printf '=== Finish ===\r\n' | Hex) ]]
}
WaitFor 60 LogFinished || {
    Screenshot "$Work/failure.png"
    Fail "Extract.log did not end with '=== Finish ===' (screen in $Work/failure.png)"
}
for File in "${Expected[@]}"; do
    [[ -f $Output/$File ]] || Fail "no $Output/$File"
done
Checked "run wrote ${Expected[*]} and Extract.log ends with '=== Finish ===' CR LF"
for Other in '^Ошибка$' '^Quorvin$'; do
    HasNoWindow "$Other" || Fail "a box '$Other' came up during the run"
done
Checked "no error box during the run"

# The list: the path of every file written, in the order of the run, as the window holds it.
ListReader=$ExeDir/read-list.exe
[[ -f $ListReader ]] || Fail "no $ListReader"
ExpectedList=
for File in "${Expected[@]}"; do
    ExpectedList+=${ExpectedList:+$'\n'}$(WinPath "$Output")\\$File
done
ListIsWhole() {
    List=$("$Wine" "$ListReader" 2>>"$Work/read-list.log" | tr -d '\r') || return 1
    [[ $List == "$ExpectedList" ]]
}
WaitFor 10 ListIsWhole || Fail "the list reads: ${List:-nothing} (see $Work/read-list.log)"
Checked "the list holds the paths written, in order: ${Expected[*]}"
WaitFor 10 TextIs unpack 'Распаковать' || Fail "the button reads '$(Drive text unpack)' after the run"
Checked "the button reads 'Распаковать' again"
Screenshot "$ExeDir/gui-smoke.png"
Checked "screenshot $ExeDir/gui-smoke.png"

# Closing: the window goes, and the program ends well.
xdotool windowfocus --sync "$Window" 2>/dev/null || true
xdotool key alt+F4
Ended() { ! kill -0 "$AppPid" 2>/dev/null; }
Deadline=$((SECONDS + 20))
until Ended; do
    ((SECONDS < Deadline)) || Fail "quorvin.exe did not end after Alt+F4"
    sleep 0.2
done
Status=0
wait "$AppPid" || Status=$?
AppPid=
((Status == 0)) || Fail "quorvin.exe ended with status $Status"
Checked "Alt+F4 closes the window and quorvin.exe ends with status 0"
echo "gui-smoke: all checks passed"
