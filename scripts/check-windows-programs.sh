#!/usr/bin/env bash
# What can be proven of a Windows program without running it, for builds this machine cannot run
# (the 32-bit one) as well as for the 64-bit one:
#
#   scripts/check-windows-programs.sh x86_64|i686 PROGRAM.exe...
#
# Each program must be a PE image for the machine named (x86-64 or i386), say that it needs
# Windows 7 (6.1) or later, import no DLL but those Windows itself ships (none of the compiler's
# run-time DLLs: the programs are linked statically), and carry its manifest as resource 1 of
# type RT_MANIFEST. Needs the mingw-w64 binutils of that machine. Exits non-zero naming the
# program and what is wrong with it.
set -euo pipefail
if (($# < 2)); then
    echo "usage: $0 x86_64|i686 PROGRAM.exe..." >&2
    exit 2
fi
Arch=$1
shift
case $Arch in
x86_64) Format=pei-x86-64 ;;
i686) Format=pei-i386 ;;
*)
    echo "check-windows-programs: no machine '$Arch' (x86_64, i686)" >&2
    exit 2
    ;;
esac
ObjDump=$Arch-w64-mingw32-objdump
WindRes=$Arch-w64-mingw32-windres
for Tool in "$ObjDump" "$WindRes"; do
    command -v "$Tool" >/dev/null || {
        echo "check-windows-programs: $Tool is not installed (scripts/bootstrap.sh windows)" >&2
        exit 1
    }
done

# The DLLs every Windows from 7 on has in its system folder, in lower case.
declare -A SystemDll
for Dll in kernel32 user32 gdi32 comctl32 comdlg32 shell32 ole32 advapi32 msvcrt; do
    SystemDll[$Dll.dll]=1
done

Failed=0
Fail() {
    echo "check-windows-programs: $Program: FAILED: $*" >&2
    Failed=1
    Faulty=1
}
for Path in "$@"; do
    Program=$(basename "$Path")
    Faulty=0
    if ! Headers=$("$ObjDump" -p "$Path" 2>&1); then
        Fail "not a PE image: $Headers"
        continue
    fi
    Field() { awk -v Name="$1" '$1 == Name { print $2; exit }' <<<"$Headers"; }

    Got=$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$Headers" | head -n 1)
    [[ $Got == "$Format" ]] || Fail "file format '$Got', not $Format"

    Major=$(Field MajorSubsystemVersion)
    Minor=$(Field MinorSubsystemVersion)
    if [[ ! $Major =~ ^[0-9]+$ || ! $Minor =~ ^[0-9]+$ ]] ||
        ((Major < 6 || (Major == 6 && Minor < 1))); then
        Fail "subsystem version '$Major.$Minor', not 6.1 (Windows 7) or later"
    fi

    Dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$Headers")
    [[ -n $Dlls ]] || Fail "imports no DLL at all: the import table was not read"
    for Dll in $Dlls; do
        [[ -n ${SystemDll[${Dll,,}]:-} ]] || Fail "imports $Dll, which Windows does not ship"
    done

    # windres reads the resources of a PE image as it reads an object file's.
    Resources=$("$WindRes" -J coff -O rc -i "$Path" 2>&1) || Resources=
    if ! grep -Eq '^1 24 ' <<<"$Resources" || ! grep -q '<assembly' <<<"$Resources"; then
        Fail "no manifest embedded (resource 1 of type RT_MANIFEST, 24)"
    fi

    ((Faulty)) || echo "check-windows-programs: $Program: $Format," \
        "Windows $Major.$Minor or later, imports ${Dlls//$'\n'/ }; manifest embedded"
done
exit "$Failed"
