#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 and runs their tests under Wine:
#
#   build-win64/  64-bit programs (quorvin.exe, quorvin-unpack.exe, ...), tests run under Wine
#   build-win32/  32-bit programs, built and checked, not run: this machine runs no 32-bit
#                 Windows code
#
# Each build's programs are installed with their read-me into BUILD/stage (cmake --install), and
# what can be proven of them without running them is checked there
# (scripts/check-windows-programs.sh: the machine, Windows 7 or later, only DLLs of Windows
# itself, the manifest embedded). That folder
# is packed for Windows users as a .zip (cpack) and as a Windows Installer package (wixl):
# build-win64/quorvin-VERSION-win64.{zip,msi} and build-win32/quorvin-VERSION-win32.{zip,msi}.
# Both packages are read back with msiinfo (tests/install/msi-tables.sh); the 64-bit one is
# installed, used, upgraded and removed under Wine (tests/install/msi-wine.sh).
#
# The tests of the run-time layer, the archive core, the command line and the sample tools run
# through CTest, with cmake/wine-run.sh in front of each, in a Wine prefix (Wine's own C: drive and
# registry) made afresh for every run: build-win64/wine-prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh windows

# What a Windows user gets, in each build's installed folder, .zip and .msi alike: a program the
# install rules gain joins here with one line.
Shipped=(
    README.txt
    quorvin-pack.exe
    quorvin-unpack.exe
    quorvin.exe
)
mapfile -t Shipped < <(printf '%s\n' "${Shipped[@]}" | LC_ALL=C sort)
Version=$(sed -n 's/^project(quorvin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Files of a folder, or of a .zip with its top folder left out, one line each, sorted.
Holds() { [[ "$(LC_ALL=C sort | tr '\n' ' ')" == "${Shipped[*]} " ]]; }

for arch in x86_64:build-win64:win64 i686:build-win32:win32; do
    machine=${arch%%:*}
    system=${arch##*:}
    folder=${arch#*:}
    folder=${folder%:*}
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$machine.cmake" >/dev/null
    cmake --build "$folder"

    rm -rf "$folder/stage"
    cmake --install "$folder" --prefix "$folder/stage" --strip >/dev/null
    (cd "$folder/stage" && find . -type f | sed 's|^\./||' | Holds) || {
        echo "test-windows: $folder/stage holds: $(cd "$folder/stage" && find . -type f)" >&2
        exit 1
    }
    programs=()
    for file in "${Shipped[@]}"; do
        [[ $file != *.exe ]] || programs+=("$folder/stage/$file")
    done
    scripts/check-windows-programs.sh "$machine" "${programs[@]}"

    rm -f "$folder"/quorvin-*.zip "$folder"/quorvin-*.msi
    (cd "$folder" && cpack -G ZIP >cpack.log) || {
        cat "$folder/cpack.log" >&2
        exit 1
    }
    zip=$folder/quorvin-$Version-$system.zip
    cmake -E tar tf "$zip" | sed 's|^[^/]*/||' | Holds || {
        echo "test-windows: $zip holds: $(cmake -E tar tf "$zip" | tr '\n' ' ')" >&2
        exit 1
    }
    echo "test-windows: $zip holds ${Shipped[*]}"
    packaging/windows/make-msi.sh "$folder/stage" "$Version" "$system" \
        "$folder/quorvin-$Version-$system.msi"
    echo "test-windows: made $folder/quorvin-$Version-$system.msi"
done
tests/install/msi-tables.sh "build-win64/quorvin-$Version-win64.msi" \
    "build-win32/quorvin-$Version-win32.msi" "${Shipped[@]}"

# For the upgrade: the same programs as a package of the next version, with a read-me of its own.
Next=${Version%.*}.$((${Version##*.} + 1))
rm -rf build-win64/stage-next
cp -r build-win64/stage build-win64/stage-next
printf '\r\n%s\r\n' "$Next" >>build-win64/stage-next/README.txt
packaging/windows/make-msi.sh build-win64/stage-next "$Next" win64 build-win64/upgrade-test.msi

# One wineserver for the whole run, started here with no stream of CTest's: one started by the
# first test would hold that test's output pipes open, and CTest would wait for it to end.
export WINEPREFIX=$PWD/build-win64/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 && wineserver -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Makes the prefix, and starts Wine's own services away from CTest's streams as well.
# A plain wineboot: with --init the set-up runs twice and Wine's RPC service never starts, so
# the first window of the run would wait 10-30 s for it.
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
# Wine takes a name that starts with a dot for a hidden file, as Windows never does: told to show
# them, it keeps the hidden attribute of each file as it was set, which the leftovers sweep reads.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f </dev/null >/dev/null 2>&1

ctest --test-dir build-win64 --output-on-failure --timeout 300 -j "$(nproc)"

# The window itself, driven like a user would under Xvfb: it starts, reports empty boxes, and
# unpacks an archive.
wineserver -k >/dev/null 2>&1 || true
tests/windows/gui-smoke.sh "$PWD/build-win64"

# The 64-bit package, installed, used, upgraded and removed, in a prefix of its own.
tests/install/msi-wine.sh "build-win64/quorvin-$Version-win64.msi" build-win64/upgrade-test.msi \
    build-win64/stage build-win64
