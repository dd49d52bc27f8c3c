# Sourced by the scripts that start a program under Wine (tests/windows/gui-smoke.sh,
# tests/windows/on-screen.sh, tests/install/msi-wine.sh, scripts/bench-windows.sh): FindWine sets
# Wine and WineServer, and MakeWinePrefix makes the prefix WINEPREFIX names, the same for all.
# The caller defines Fail and WinePath, and passes MakeWinePrefix the folder for logs.

# Debian puts wine64 and wineserver on the path, or leaves them in Wine's own folder.
FindWine() {
    Wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    WineServer=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    [[ -x $Wine && -x $WineServer ]] || Fail "wine64 is not installed"
}

MakeWinePrefix() {
    local Work=$1
    # A fresh prefix, made by a plain wineboot: with -i the set-up runs twice and Wine's RPC service
    # never starts, so the window would wait 10-30 s for it. Wine draws the windows' frames itself
    # (there is no window manager here), and the dialog faces go to DejaVu: this Wine's text shaping
    # crashes on the Liberation fonts that it would take otherwise. A crash prints its backtrace to
    # the log instead of asking.
    "$Wine" wineboot >"$Work/wineboot.log" 2>&1 || Fail "wineboot failed (see $Work/wineboot.log)"
    cat >"$Work/settings.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"MS Sans Serif"="DejaVu Sans Condensed"
"Microsoft Sans Serif"="DejaVu Sans Condensed"
"MS Shell Dlg"="DejaVu Sans Condensed"
"MS Shell Dlg 2"="DejaVu Sans Condensed"
"Tahoma"="DejaVu Sans Condensed"
"Arial"="DejaVu Sans Condensed"
"Segoe UI"="DejaVu Sans Condensed"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Auto"="1"
EOF
    "$Wine" regedit /S "$(WinPath "$Work/settings.reg")" >>"$Work/wineboot.log" 2>&1 ||
        Fail "cannot write the prefix's settings"
    "$WineServer" -w
    "$WineServer" -p
}
