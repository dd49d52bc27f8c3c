#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, and only those missing. Quiet when everything is
# already there.
#
#   scripts/bootstrap.sh PURPOSE...
#
#   build      compile and start the programs: compiler, compiler cache, CMake, Ninja, Qt 6,
#              its Russian translations, the window's fonts
#   test       the test suite (scripts/test.sh) on top of build: GoogleTest, the format check,
#              valgrind, and the tools that check the installed tree and the package
#   sanitized  the test suite under the sanitizers (scripts/test-sanitized.sh): as test
#   fuzz       the fuzz target (scripts/fuzz.sh): clang and its run-time libraries
#   windows    the Windows programs and their packages (scripts/test-windows.sh): mingw-w64,
#              Wine, a virtual screen and the tools that drive the window on it, and the makers
#              and readers of Windows Installer packages
set -euo pipefail

build=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-translations-l10n fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
)
test=(
    "${build[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev clang-format valgrind
    desktop-file-utils appstream libxml2-utils man-db shared-mime-info xdg-utils
    libglib2.0-bin dpkg-dev file lintian
    libstb-dev libassimp-dev
)
fuzz=(cmake ninja-build clang libclang-rt-14-dev ccache)
windows=(
    cmake ninja-build googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
    ccache
    xvfb xauth xdotool imagemagick wixl msitools
)

if (($# == 0)); then
    echo "usage: scripts/bootstrap.sh build|test|sanitized|fuzz|windows..." >&2
    exit 2
fi
packages=()
for purpose in "$@"; do
    case $purpose in
    build) packages+=("${build[@]}") ;;
    test | sanitized) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *)
        echo "bootstrap: unknown purpose '$purpose' (build, test, sanitized, fuzz, windows)" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
((${#missing[@]})) || exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
