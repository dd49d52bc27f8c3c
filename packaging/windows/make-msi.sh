#!/usr/bin/env bash
# Makes the Windows Installer package of an installed folder of the Windows programs:
#
#   packaging/windows/make-msi.sh FOLDER VERSION win64|win32 OUTPUT.msi
#
# FOLDER is what `cmake --install` put there (the programs and the read-me, the same as the .zip
# holds); every file in it becomes a file of the package, in Program Files\Quorvin, so that a
# program the install rules gain is in the package without a word here. The rest of the package
# (the shortcut, "Open with", upgrades) is packaging/windows/quorvin.wxs. Needs wixl (msitools).
set -euo pipefail
if (($# != 4)); then
    echo "usage: $0 FOLDER VERSION win64|win32 OUTPUT.msi" >&2
    exit 2
fi
Folder=$(cd "$1" && pwd)
Version=$2
Output=$4
case $3 in
win64) Arch=x64 Win64=yes Heat=(--win64) ;;
win32) Arch=x86 Win64=no Heat=() ;;
*)
    echo "make-msi: no architecture '$3' (win64, win32)" >&2
    exit 2
    ;;
esac
[[ -f $Folder/quorvin.exe ]] || {
    echo "make-msi: $Folder holds no quorvin.exe" >&2
    exit 1
}

Wxs=$(cd "$(dirname "$0")" && pwd)/quorvin.wxs
Output=$(cd "$(dirname "$Output")" && pwd)/$(basename "$Output")
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
# The files, one component each, with a GUID wixl derives from the file's place.
find "$Folder" -type f | LC_ALL=C sort |
    wixl-heat --prefix "$Folder/" --directory-ref INSTALLDIR --component-group InstalledFiles \
        --var var.SourceDir "${Heat[@]}" >"$Work/files.wxs"
# wixl takes the files' paths relative to the folder it runs in.
cd "$Folder"
wixl --arch "$Arch" -D Version="$Version" -D Win64="$Win64" -D SourceDir=. \
    -o "$Output" "$Wxs" "$Work/files.wxs"
