#!/usr/bin/env bash
# Builds the .deb from build/ (scripts/test.sh builds that) and checks it: its contents
# (dpkg-deb -c), its dependencies, lintian (no errors), and that apt would install it here.
#
#   scripts/test-package.sh
#
# The package lands at build/quorvin_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh test

Fail() {
    echo "test-package: FAILED: $*" >&2
    exit 1
}
Checked() { echo "test-package: ok: $*"; }

[ -f build/CMakeCache.txt ] || scripts/build.sh --all
cmake --build build
rm -f build/quorvin_*.deb
(cd build && cpack -G DEB >cpack.log 2>&1) || {
    cat build/cpack.log >&2
    Fail "cpack -G DEB failed"
}
Packages=(build/quorvin_*.deb)
((${#Packages[@]} == 1)) && [ -f "${Packages[0]}" ] || Fail "no build/quorvin_*.deb"
Deb=${Packages[0]}
Checked "made $Deb"

Contents=$(dpkg-deb -c "$Deb" | awk '{print $6}' | sed 's|^\./|/|')
for Expected in /usr/bin/quorvin /usr/bin/quorvin-unpack /usr/bin/quorvin-pack /usr/bin/quorvin-mount \
    /usr/share/applications/quorvin.desktop \
    /usr/share/mime/packages/quorvin.xml /usr/share/metainfo/org.quorvin.Quorvin.metainfo.xml \
    /usr/share/icons/hicolor/32x32/apps/quorvin.png /usr/share/icons/hicolor/128x128/apps/quorvin.png \
    /usr/share/icons/hicolor/scalable/apps/quorvin.svg /usr/share/man/man1/quorvin.1.gz \
    /usr/share/man/man1/quorvin-unpack.1.gz /usr/share/man/man1/quorvin-pack.1.gz \
    /usr/share/man/man1/quorvin-mount.1.gz /usr/share/man/ru/man1/quorvin-mount.1.gz \
    /usr/share/doc/quorvin/copyright \
    /usr/share/doc/quorvin/changelog.gz /usr/share/locale/ru/LC_MESSAGES/quorvin.mo \
    /usr/share/man/ru/man1/quorvin-unpack.1.gz /usr/share/man/ru/man1/quorvin-pack.1.gz \
    /usr/share/man/ru/man1/quorvin.1.gz; do
    grep -qxF "$Expected" <<<"$Contents" || Fail "the package has no $Expected"
done
Unexpected=$(grep -vE '^/usr/(bin|share)/' <<<"$Contents" | grep -vxE '/|/usr/' || true)
[ -z "$Unexpected" ] || Fail "the package has files outside /usr/bin and /usr/share: $Unexpected"
Checked "dpkg-deb -c: the programs, the desktop entry, the file type, the icons, the pages, the catalogue"

Depends=$(dpkg-deb -f "$Deb" Depends)
Names=$(tr ',' '\n' <<<"$Depends" | sed 's/^ *//; s/[ (].*//')
for Needed in libc6 libstdc++6 libqt6widgets6 libpng16-16 libfuse3-3 fuse3 qt6-translations-l10n; do
    grep -qxF "$Needed" <<<"$Names" || Fail "Depends lacks $Needed: $Depends"
done
Checked "Depends: $Depends"

Status=0
Report=$(lintian --fail-on error --tag-display-limit 0 "$Deb" 2>&1) || Status=$?
grep -v 'running with root' <<<"$Report" || true
((Status == 0)) || Fail "lintian reports errors"
Checked "lintian reports no errors"

# Whether apt finds everything the package needs, without installing anything.
Simulated=$(apt-get install --simulate --no-install-recommends "./$Deb" 2>&1) || {
    echo "$Simulated" >&2
    Fail "apt-get cannot install the package"
}
grep -qE '^Inst quorvin ' <<<"$Simulated" || {
    echo "$Simulated" >&2
    Fail "apt-get would not install quorvin"
}
Checked "apt-get would install it"
