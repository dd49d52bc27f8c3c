#!/usr/bin/env bash
# The Windows Installer packages of both architectures read with msiinfo, for the 32-bit one that
# this machine cannot install: both hold the files the installed folder holds, and the same
# shortcut, registry entries and product; each is marked for its own architecture.
#
#   tests/install/msi-tables.sh WIN64.msi WIN32.msi FILE...
#
# FILE... are the names the packages must install into Program Files\Quorvin, no more, no fewer.
# Needs msiinfo (msitools). Exits non-zero with a message on the first check that fails.
set -euo pipefail
if (($# < 3)); then
    echo "usage: $0 WIN64.msi WIN32.msi FILE..." >&2
    exit 2
fi
Win64=$1
Win32=$2
shift 2
Fail() {
    echo "msi-tables: FAILED: $*" >&2
    exit 1
}
Checked() { echo "msi-tables: ok: $*"; }
command -v msiinfo >/dev/null || Fail "msiinfo is not installed (scripts/bootstrap.sh windows)"

# The rows of a table (its three lines of heading left out), with the columns named, in order,
# tab-separated and sorted.
Rows() {
    local Package=$1 Table=$2
    shift 2
    msiinfo export "$Package" "$Table" | tr -d '\r' | awk -F '\t' -v OFS='\t' -v Wanted="$*" '
        NR == 1 { for (i = 1; i <= NF; ++i) Column[$i] = i; n = split(Wanted, Names, " "); next }
        NR <= 3 { next }
        {
            Line = ""
            for (i = 1; i <= n; ++i) Line = Line (i > 1 ? OFS : "") $(Column[Names[i]])
            print Line
        }' |
        LC_ALL=C sort
}
Same() {
    local Table=$1
    shift
    local A B
    A=$(Rows "$Win64" "$Table" "$@")
    B=$(Rows "$Win32" "$Table" "$@")
    [[ -n $A ]] || Fail "the 64-bit package's $Table table is empty"
    [[ $A == "$B" ]] ||
        Fail "the $Table tables differ in $*:"$'\n'"$(diff <(echo "$A") <(echo "$B"))"
}

Expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
for Package in "$Win64" "$Win32"; do
    Files=$(Rows "$Package" File FileName)
    [[ $Files == "$Expected" ]] ||
        Fail "$(basename "$Package") installs: $(tr '\n' ' ' <<<"$Files")"
done
Checked "both install $(tr '\n' ' ' <<<"$Expected")"

Same Shortcut Directory_ Name Target Arguments WkDir Description
Same Registry Root Key Name Value
Checked "the same Start-menu shortcut and registry entries"

# The product: the same but for its code, which every package has a new one of.
Product() { Rows "$1" Property Property Value | grep -v '^ProductCode'$'\t'; }
[[ $(Product "$Win64") == "$(Product "$Win32")" ]] ||
    Fail "the products differ:"$'\n'"$(diff <(Product "$Win64") <(Product "$Win32"))"
Same Upgrade UpgradeCode VersionMin VersionMax Attributes
Checked "the same product, publisher, version and upgrade code"

# Each for its architecture: the platform, Program Files, and the components' 64-bit mark (256).
Expect() {
    local Package=$1 Template=$2 Folder=$3 Mark=$4 Got
    Got=$(msiinfo suminfo "$Package" | tr -d '\r' | sed -n 's/^Template: //p')
    [[ $Got == "$Template;"* ]] || Fail "$(basename "$Package") is for '$Got', not $Template"
    Got=$(Rows "$Package" Directory Directory Directory_Parent |
        awk -F '\t' '$1 == "INSTALLDIR" { print $2 }')
    [[ $Got == "$Folder" ]] || Fail "$(basename "$Package") installs into $Got, not $Folder"
    Got=$(Rows "$Package" Component Attributes |
        awk -v Mark="$Mark" 'int($1 / 256) % 2 != Mark' | wc -l)
    ((Got == 0)) || Fail "$(basename "$Package") has $Got components not marked $Mark for 64 bits"
    Checked "$(basename "$Package"): $Template, $Folder\Quorvin"
}
Expect "$Win64" x64 ProgramFiles64Folder 1
Expect "$Win32" Intel ProgramFilesFolder 0
