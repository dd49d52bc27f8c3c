# shellcheck shell=bash
# Sourced by the scripts that show a window on a screen of their own (under Wine:
# tests/windows/on-screen.sh, tests/windows/gui-smoke.sh, tests/install/msi-wine.sh,
# scripts/bench-windows.sh; the Qt window: scripts/screenshot-readme.sh): StartDisplay
# starts a display of their own and points DISPLAY at it. Xvfb picks a free number and writes it
# once it is ready, so nobody guesses a number another run may hold. XvfbPid is its process, for
# the caller's clean-up. The caller defines Fail.
#
#   StartDisplay WORK SIZE    SIZE as WIDTHxHEIGHT; the server's log goes to WORK/xvfb.log

StartDisplay() {
    local Work=$1 Size=$2
    rm -f "$Work/display"
    Xvfb -displayfd 3 -screen 0 "${Size}x24" -nolisten tcp 3>"$Work/display" 2>"$Work/xvfb.log" &
    XvfbPid=$!
    for _ in $(seq 100); do
        [[ -s $Work/display ]] && break
        kill -0 "$XvfbPid" 2>/dev/null || Fail "Xvfb did not start (see $Work/xvfb.log)"
        sleep 0.1
    done
    [[ -s $Work/display ]] || Fail "Xvfb did not start (see $Work/xvfb.log)"
    DISPLAY=:$(head -n 1 "$Work/display")
    export DISPLAY
}
