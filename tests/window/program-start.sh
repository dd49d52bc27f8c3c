#!/usr/bin/env bash
# quorvin as it is started from a terminal or a file manager, up to the point where the window
# would open:
#
#   tests/window/program-start.sh QUORVIN
#
# The command-line forms that print and exit, the usage errors, and a start without a display.
# Exits non-zero with a message on the first check that fails.
set -uo pipefail

if (($# != 1)); then
    echo "usage: $0 QUORVIN" >&2
    exit 2
fi
Quorvin=$(realpath "$1")
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Failed=0

# Runs quorvin with the arguments after --, under the environment settings before it.
# Sets Status, Out and Err.
Run() {
    local Env=()
    while [[ $1 != -- ]]; do
        Env+=("$1")
        shift
    done
    shift
    (cd "$Work" && env "${Env[@]}" "$Quorvin" "$@") >"$Work/out" 2>"$Work/err" </dev/null
    Status=$?
    Out=$(cat "$Work/out")
    Err=$(cat "$Work/err")
}
Expect() {
    local Name=$1 Condition=$2
    if eval "$Condition"; then
        echo "program-start: ok: $Name"
    else
        echo "program-start: FAILED: $Name: $Condition (status $Status)" >&2
        echo "--- stdout:"$'\n'"$Out"$'\n'"--- stderr:"$'\n'"$Err" >&2
        Failed=1
    fi
}

NoDisplay=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
Line='quorvin: no display to open the window on (DISPLAY is not set); quorvin-unpack does the same work on the command line'

# What prints and exits needs no display at all.
for Help in --help -h; do
    Run "${NoDisplay[@]}" -- "$Help"
    Expect "$Help" '((Status == 0)) && [[ $Out == "Usage: quorvin [--] [ARCHIVE [FOLDER]]"* && -z $Err ]]'
done
Run "${NoDisplay[@]}" -- --version
Expect "--version" '((Status == 0)) && [[ $Out =~ ^quorvin\ [0-9]+\.[0-9]+\.[0-9]+$ && -z $Err ]]'
Run "${NoDisplay[@]}" -- sound.pak --version
Expect "--version after a path" '((Status == 0)) && [[ $Out == "quorvin "* ]]'

# Usage errors: status 2, the reason and the usage on standard error, nothing on standard output.
while IFS='|' read -r Args Reason; do
    read -ra Words <<<"$Args"
    Run "${NoDisplay[@]}" -- "${Words[@]}"
    Expect "usage error: $Args" \
        '((Status == 2)) && [[ -z $Out && $Err == "quorvin: $Reason"$'"'"'\n'"'"'"Usage: quorvin "* ]]'
done <<'CASES'
--bogus|unknown option --bogus
-platform offscreen|unknown option -platform
a.pak out extra|too many arguments: an archive and a folder at most
CASES

# No display: one line and status 1 (not an abort); also with an archive and a folder given.
Run "${NoDisplay[@]}" --
Expect "no display" '((Status == 1)) && [[ -z $Out && $Err == "$Line" ]]'
Run "${NoDisplay[@]}" -- "$Work/sound.pak" "$Work/unpacked"
Expect "no display, with paths" '((Status == 1)) && [[ $Err == "$Line" && ! -e $Work/unpacked ]]'
# A display that cannot be reached.
Unused=99
while [[ -e /tmp/.X11-unix/X$Unused || -e /tmp/.X$Unused-lock ]]; do
    Unused=$((Unused + 1))
done
Run -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$Unused --
Expect "a display that cannot be reached" \
    '((Status == 1)) && [[ $Err == "quorvin: no display to open the window on (cannot connect to display :$Unused); quorvin-unpack does the same work on the command line" ]]'

exit $Failed
