#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, and only those missing. Quiet when everything is
# already there.
#
#   scripts/bootstrap.sh PURPOSE...
#
#   build      compile and start the programs: compiler, compiler cache, CMake, Ninja, Qt 6,
#              its Russian translations, the window's fonts, the message catalogues' compiler,
#              libpng, libfuse 3
#   test       the test suite (scripts/test.sh) on top of build: GoogleTest, the format check,
#              valgrind, the tools that check the installed tree and the package, the Russian
#              locale the command line's tests run under (made when missing), ImageMagick and
#              assimp's tools (the readers that judge converted files), and
#              node with the glTF validator of tests/gltf (installed from the npm registry when
#              its node_modules is missing), and fuse3, whose fusermount3 the mount's tests use
#   sanitized  the test suite under the sanitizers (scripts/test-sanitized.sh): as test
#   fuzz       the fuzz targets (scripts/fuzz.sh): clang and its run-time libraries, and what
#              the build's configuration looks for
#   windows    the Windows programs and their packages (scripts/test-windows.sh): mingw-w64,
#              Wine, a virtual screen and the tools that drive the window on it, and the makers
#              and readers of Windows Installer packages
#   screenshot the picture of the window in README.md (scripts/screenshot-readme.sh): a virtual
#              screen, the tool that presses the window's button, the one that takes the picture
set -euo pipefail

build=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-translations-l10n fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
    gettext libpng-dev libfuse3-dev
)
test=(
    "${build[@]}"
    libgtest-dev libgmock-dev libbenchmark-dev clang-format valgrind
    desktop-file-utils appstream libxml2-utils man-db shared-mime-info xdg-utils
    libglib2.0-bin dpkg-dev file lintian
    libstb-dev libassimp-dev locales assimp-utils nodejs imagemagick fuse3
)
fuzz=(cmake ninja-build clang libclang-rt-14-dev ccache libpng-dev pkg-config libfuse3-dev)
windows=(
    cmake ninja-build googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64
    ccache
    xvfb xauth xdotool imagemagick gettext locales wixl msitools
)
screenshot=(xvfb xdotool imagemagick)

if (($# == 0)); then
    echo "usage: scripts/bootstrap.sh build|test|sanitized|fuzz|windows|screenshot..." >&2
    exit 2
fi
packages=()
needs_russian=false
needs_validator=false
for purpose in "$@"; do
    case $purpose in
    build) packages+=("${build[@]}") ;;
    test | sanitized)
        packages+=("${test[@]}")
        # Debian's npm, unless an npm came with node already (some builds of node hold theirs).
        command -v npm >/dev/null || packages+=(npm)
        needs_russian=true
        needs_validator=true
        ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    screenshot) packages+=("${screenshot[@]}") ;;
    windows)
        packages+=("${windows[@]}")
        needs_russian=true
        ;;
    *)
        echo "bootstrap: unknown purpose '$purpose'" \
            "(build, test, sanitized, fuzz, windows, screenshot)" >&2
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
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ((${#missing[@]})); then
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The command line's tests run it under a Russian locale as well as under C.UTF-8.
if $needs_russian && ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
    echo "bootstrap: making the locale ru_RU.UTF-8"
    "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# The glTF validator the model tests run (tests/gltf), as its lock file pins it.
gltf="$(cd "$(dirname "$0")/.." && pwd)/tests/gltf"
if $needs_validator && [ ! -d "$gltf/node_modules" ]; then
    echo "bootstrap: installing the glTF validator into tests/gltf"
    (cd "$gltf" && npm ci --no-audit --no-fund --loglevel=error)
fi
