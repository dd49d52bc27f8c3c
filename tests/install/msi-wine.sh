#!/usr/bin/env bash
# The 64-bit Windows Installer package installed, used, upgraded and removed under Wine, in a
# prefix of its own, as a Windows user does it with msiexec:
#
#   tests/install/msi-wine.sh PACKAGE.msi NEWER.msi STAGE BUILD_DIR
#
# PACKAGE.msi is made from the installed folder STAGE; NEWER.msi is a package of a higher
# version whose read-me differs. BUILD_DIR is the 64-bit build: quorvin-samples.exe makes the
# archive, its quorvin-unpack.exe unpacks it for comparison, read-boxes.exe reads the window's
# boxes. Work goes to BUILD_DIR/msi-wine/. Needs wine64, Xvfb. Exits non-zero with a message on
# the first check that fails.
set -euo pipefail
if (($# != 4)); then
    echo "usage: $0 PACKAGE.msi NEWER.msi STAGE BUILD_DIR" >&2
    exit 2
fi
Package=$(realpath "$1")
Newer=$(realpath "$2")
Stage=$(realpath "$3")
BuildDir=$(realpath "$4")
Work=$BuildDir/msi-wine

Fail() {
    echo "msi-wine: FAILED: $*" >&2
    exit 1
}
Checked() { echo "msi-wine: ok: $*"; }

# shellcheck source=tests/windows/wine-prefix.sh
source "$(dirname "$0")/../windows/wine-prefix.sh"
FindWine
command -v Xvfb >/dev/null || Fail "Xvfb is not installed"
for File in "$Package" "$Newer" "$BuildDir/quorvin-samples.exe" "$BuildDir/quorvin-unpack.exe" \
    "$BuildDir/read-boxes.exe"; do
    [[ -f $File ]] || Fail "no $File"
done

rm -rf "$Work"
mkdir -p "$Work/home"
# Wine's menu builder turns a shortcut into a desktop entry in the home folder: here the home is
# the test's own.
export HOME=$Work/home XDG_DATA_HOME=$Work/home/.local/share XDG_CONFIG_HOME=$Work/home/.config
export WINEPREFIX=$Work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
export WINEARCH=win64

XvfbPid=
AppPid=
Cleanup() {
    if [[ -n $AppPid ]]; then
        kill "$AppPid" 2>/dev/null || true
        wait "$AppPid" 2>/dev/null || true
    fi
    "$WineServer" -k 2>/dev/null || true
    if [[ -n $XvfbPid ]]; then
        kill "$XvfbPid" 2>/dev/null || true
        wait "$XvfbPid" 2>/dev/null || true
    fi
}
trap Cleanup EXIT

# A display of our own (tests/windows/display.sh).
# shellcheck source=tests/windows/display.sh
source "$(dirname "$0")/../windows/display.sh"
StartDisplay "$Work" 1024x768

WinPath() { echo "Z:${1//\//\\}"; }
MakeWinePrefix "$Work" </dev/null >/dev/null 2>"$Work/prefix.log" ||
    Fail "the prefix was not made (see $Work/prefix.log)"
Drive=$WINEPREFIX/drive_c
Installed=$Drive/'Program Files/Quorvin'
WinInstalled='C:\Program Files\Quorvin'
Command="\"$WinInstalled\\quorvin.exe\" \"%1\""

# The data of a value in the registry ('(Default)' for the key's own), or failure.
RegValue() {
    local Query
    if [[ $2 == '(Default)' ]]; then
        Query=$("$Wine" reg query "$1" /ve 2>/dev/null | tr -d '\r') || return 1
    else
        Query=$("$Wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
    fi
    # "    NAME    REG_SZ    DATA"
    local Line
    Line=$(grep -E "^    .*    REG_[A-Z_]+( |$)" <<<"$Query" | head -n 1) || return 1
    [[ $Line =~ ^\ \ \ \ .*\ \ \ \ REG_[A-Z_]+\ \ \ \ (.*)$ ]] && echo "${BASH_REMATCH[1]}" || echo
}
HasKey() { "$Wine" reg query "$1" >/dev/null 2>&1; }
# The uninstall entries whose name is the package's: "VERSION PUBLISHER" per line.
Entries() {
    local Uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' Key
    for Key in $("$Wine" reg query "$Uninstall" 2>/dev/null | tr -d '\r' | grep -F '\{'); do
        if [[ $(RegValue "$Key" DisplayName) == "Quorvin PAK unpacker" ]]; then
            echo "$(RegValue "$Key" DisplayVersion) $(RegValue "$Key" Publisher)"
        fi
    done
}
VersionOf() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' '$1 == "ProductVersion" { print $2 }'
}
Msiexec() {
    "$Wine" msiexec "$@" /qn /l*v "$(WinPath "$Work/msiexec-$1.log")" </dev/null >/dev/null 2>&1 ||
        Fail "msiexec $* failed (see $Work/msiexec-$1.log)"
}

# Another game's program already owns .pak: the package must leave that alone.
"$Wine" reg add 'HKCR\.pak' /ve /d OtherGame.Archive /f >/dev/null 2>&1 ||
    Fail "cannot set the extension's default program"

Msiexec /i "$(WinPath "$Package")"
Checked "msiexec /i $(basename "$Package") /qn"

# The files: the installed folder's, byte for byte, and nothing else.
diff -r "$Stage" "$Installed" >"$Work/files.diff" ||
    Fail "installed files differ: $(cat "$Work/files.diff")"
Names=$(cd "$Installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
Checked "Program Files\\Quorvin holds $Names"

# The shortcut: one Quorvin.lnk in a Start-menu Programs folder (the user's one or all users'),
# to the window.
mapfile -t Links < <(find "$Drive" -path '*/Start Menu/Programs/Quorvin.lnk')
((${#Links[@]} == 1)) || Fail "Start-menu shortcuts: ${Links[*]:-none}"
{ strings -a "${Links[0]}" && strings -a -el "${Links[0]}"; } |
    grep -Fi "$WinInstalled\\quorvin.exe" >/dev/null ||
    Fail "${Links[0]} does not lead to $WinInstalled\\quorvin.exe"
Checked "Start-menu shortcut ${Links[0]#"$Drive"/} to quorvin.exe"

# "Open with": the program, its file type beside the extension's default, which stays.
Expect() {
    local Got
    Got=$(RegValue "$1" "$2") || Fail "no value $2 in $1"
    [[ $Got == "$3" ]] || Fail "$1 $2 is '$Got', not '$3'"
}
Expect 'HKCR\Applications\quorvin.exe\shell\open\command' '(Default)' "$Command"
Expect 'HKCR\Applications\quorvin.exe\SupportedTypes' .pak ''
Expect 'HKCR\Applications\quorvin.exe' FriendlyAppName 'Quorvin PAK unpacker'
Expect 'HKCR\Quorvin.Archive\shell\open\command' '(Default)' "$Command"
Expect 'HKCR\.pak\OpenWithProgids' Quorvin.Archive ''
Expect 'HKCR\.pak' '(Default)' OtherGame.Archive
Checked "'Open with' entries for .pak; its default program is still OtherGame.Archive"
Listed=$(Entries)
[[ $Listed == "$(VersionOf "$Package") Quorvin developers" ]] ||
    Fail "Apps and features lists: $Listed"
Checked "Apps and features: Quorvin PAK unpacker $Listed"

# The installed command line unpacks a sample as the build's own program does.
"$Wine" "$BuildDir/quorvin-samples.exe" "$(WinPath "$Work/samples")" </dev/null >/dev/null 2>&1 ||
    Fail "the sample maker failed"
for Program in "$Installed/quorvin-unpack.exe":installed "$BuildDir/quorvin-unpack.exe":built; do
    "$Wine" "${Program%:*}" "$(WinPath "$Work/samples/sound.pak")" \
        "$(WinPath "$Work/${Program##*:}")" </dev/null >"$Work/${Program##*:}.txt" 2>&1 ||
        Fail "${Program%:*} failed on the sample (see $Work/${Program##*:}.txt)"
done
for File in 0.wav 1.wav 3.mp3; do
    [[ -s $Work/installed/$File ]] || Fail "the installed quorvin-unpack.exe wrote no $File"
    cmp "$Work/installed/$File" "$Work/built/$File" || Fail "$File differs"
done
Checked "the installed quorvin-unpack.exe unpacks the sample sound archive: 0.wav 1.wav 3.mp3"

# The window, started as "Open with" starts it: the registered command with the archive's path,
# here one with a space, for %1.
mkdir -p "$Drive/Game Archives"
cp "$Work/samples/sound.pak" "$Drive/Game Archives/sound.pak"
Archive='C:\Game Archives\sound.pak'
"$Wine" "$WinInstalled\\quorvin.exe" "$Archive" </dev/null >"$Work/quorvin.log" 2>&1 &
AppPid=$!
Boxes=$("$Wine" "$BuildDir/read-boxes.exe" 60 </dev/null 2>>"$Work/read-boxes.log" | tr -d '\r') ||
    Fail "no window of quorvin.exe (see $Work/read-boxes.log, $Work/quorvin.log)"
[[ $Boxes == "PAK: $Archive"$'\n'"EXT: " ]] || Fail "opened with $Archive, the boxes read: $Boxes"
Checked "quorvin.exe opened with '$Archive' shows it in 'PAK Файл:'"
kill "$AppPid" 2>/dev/null || true
wait "$AppPid" 2>/dev/null || true
AppPid=

# A newer version replaces this one.
Msiexec /i "$(WinPath "$Newer")"
NewerEntries=$(Entries)
[[ $NewerEntries == "$(VersionOf "$Newer") Quorvin developers" && $NewerEntries != "$Listed" ]] ||
    Fail "after the upgrade Apps and features lists: $NewerEntries"
cmp -s "$Installed/README.txt" "$Stage/README.txt" && Fail "the upgrade left the older read-me"
Expect 'HKCR\Applications\quorvin.exe\shell\open\command' '(Default)' "$Command"
Checked "$(basename "$Newer") replaces it: one entry, $NewerEntries, the newer read-me"

Msiexec /x "$(WinPath "$Newer")"
[[ ! -e $Installed ]] || Fail "$Installed is left: $(ls -A "$Installed")"
Left=$(find "$Drive" -iname '*quorvin*' -not -path '*/Game Archives/*')
[[ -z $Left ]] || Fail "files left: $Left"
for Key in 'HKCR\Applications\quorvin.exe' 'HKCR\Quorvin.Archive' 'HKLM\Software\Quorvin'; do
    HasKey "$Key" && Fail "$Key is left"
done
RegValue 'HKCR\.pak\OpenWithProgids' Quorvin.Archive >/dev/null &&
    Fail "Quorvin.Archive is left in .pak\\OpenWithProgids"
[[ -z $(Entries) ]] || Fail "Apps and features still lists $(Entries)"
Expect 'HKCR\.pak' '(Default)' OtherGame.Archive
# Nothing of the program anywhere in the registry, once the server has written it out; the other
# program's default is taken away first.
"$Wine" reg delete 'HKCR\.pak' /f >/dev/null 2>&1 || Fail "cannot delete HKCR\\.pak"
"$WineServer" -k 2>/dev/null || true
"$WineServer" -w 2>/dev/null || true
# Wine's own record of the desktop entries its menu builder made is not the program's.
Mentions=$(awk '
    /^\[/ { Wine = index($0, "[Software\\\\Wine\\\\MenuFiles]") == 1 }
    !Wine && tolower($0) ~ /quorvin/ { print FILENAME ": " $0 }' "$WINEPREFIX"/*.reg)
[[ -z $Mentions ]] || Fail "the registry still mentions the program: $Mentions"
Checked "msiexec /x leaves no file, folder, shortcut or registry entry of the program"
echo "msi-wine: all checks passed"
