#!/usr/bin/env bash
# The programs installed as a user installs them, into a staging folder, and checked there:
#
#   tests/install/check-installed.sh STAGE install BUILD_DIR   install the build into STAGE
#   tests/install/check-installed.sh STAGE CHECK SAMPLES_EXE   one check of the installed tree
#
# CHECK is one of: programs, desktop-entry, appstream, mime-type, man-pages. The tree is installed
# with the prefix /usr, as the package installs it. Exits non-zero with a message on the first
# check that fails.
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 STAGE install BUILD_DIR | STAGE CHECK SAMPLES_EXE" >&2
    exit 2
fi
Stage=$1
Check=$2
Usr=$Stage/usr
Share=$Usr/share

Fail() {
    echo "check-installed: $Check: FAILED: $*" >&2
    exit 1
}
Checked() { echo "check-installed: $Check: ok: $*"; }
Need() {
    command -v "$1" >/dev/null || Fail "$1 is not installed (scripts/bootstrap.sh test)"
}
# A fresh scratch folder for one check, inside the stage.
Scratch() {
    local Folder=$Stage/scratch/$Check
    rm -rf "$Folder"
    mkdir -p "$Folder"
    echo "$Folder"
}
Samples() {
    local Folder
    Folder=$(Scratch)
    "$SamplesExe" "$Folder" >/dev/null || Fail "the sample maker failed"
    echo "$Folder"
}

case $Check in
install)
    rm -rf "$Stage"
    DESTDIR=$Stage cmake --install "$3" --prefix /usr >/dev/null || Fail "cmake --install failed"
    for Expected in bin/quorvin bin/quorvin-unpack bin/quorvin-pack bin/quorvin-mount \
        share/applications/quorvin.desktop share/man/man1/quorvin-mount.1.gz \
        share/man/ru/man1/quorvin-mount.1.gz \
        share/mime/packages/quorvin.xml share/metainfo/org.quorvin.Quorvin.metainfo.xml \
        share/icons/hicolor/32x32/apps/quorvin.png share/icons/hicolor/128x128/apps/quorvin.png \
        share/icons/hicolor/scalable/apps/quorvin.svg share/man/man1/quorvin.1.gz \
        share/man/man1/quorvin-unpack.1.gz share/man/man1/quorvin-pack.1.gz \
        share/doc/quorvin/copyright share/doc/quorvin/changelog.gz \
        share/locale/ru/LC_MESSAGES/quorvin.mo share/man/ru/man1/quorvin-unpack.1.gz \
        share/man/ru/man1/quorvin-pack.1.gz share/man/ru/man1/quorvin.1.gz; do
        [[ -e $Usr/$Expected ]] || Fail "no /usr/$Expected"
    done
    Checked "installed into $Stage"
    exit 0
    ;;
programs | desktop-entry | appstream | mime-type | man-pages) ;;
*)
    Fail "no such check"
    ;;
esac
SamplesExe=$3
[[ -x $Usr/bin/quorvin-unpack ]] || Fail "nothing installed in $Stage (run the install step first)"

case $Check in
programs)
    # They run from where they were installed, with nothing of the build's folder.
    for Program in quorvin quorvin-unpack quorvin-pack quorvin-mount; do
        if readelf -d "$Usr/bin/$Program" | grep -Eq 'RPATH|RUNPATH'; then
            Fail "$Program keeps a library search path of the build"
        fi
        Version=$("$Usr/bin/$Program" --version) || Fail "$Program --version failed"
        [[ $Version == "$Program "[0-9]* ]] || Fail "$Program --version printed '$Version'"
    done
    Checked "quorvin, quorvin-unpack, quorvin-pack and quorvin-mount run and tell their version"
    Folder=$(Samples)
    Listed=$("$Usr/bin/quorvin-unpack" "$Folder/sound.pak" "$Folder/sound") ||
        Fail "the installed quorvin-unpack failed on the sample sound archive"
    for File in 0.wav 1.wav 3.mp3 Extract.log; do
        [[ -s $Folder/sound/$File ]] || Fail "no $Folder/sound/$File"
    done
    [[ $(wc -l <<<"$Listed") -eq 3 ]] || Fail "listed: $Listed"
    Checked "the installed quorvin-unpack unpacks the sample sound archive"
    printf 'changed' >"$Folder/sound/1.wav"
    "$Usr/bin/quorvin-pack" "$Folder/sound.pak" "$Folder/sound" "$Folder/new.pak" >/dev/null 2>&1 ||
        Fail "the installed quorvin-pack failed on the sample sound archive"
    "$Usr/bin/quorvin-unpack" "$Folder/new.pak" "$Folder/new" >/dev/null ||
        Fail "the installed quorvin-unpack failed on the packed archive"
    cmp -s "$Folder/new/1.wav" "$Folder/sound/1.wav" && cmp -s "$Folder/new/0.wav" "$Folder/sound/0.wav" ||
        Fail "the packed archive does not unpack to the changed files"
    Checked "the installed quorvin-pack puts a changed file back"
    # Its catalogue is the installed one, beside its bin/.
    Said=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 \
        "$Usr/bin/quorvin-unpack" "$Folder/none.pak" 2>&1) && Fail "none.pak unpacked"
    [[ $Said == "quorvin-unpack: Файл указан неверно [$Folder/none.pak]" ]] ||
        Fail "the installed quorvin-unpack said '$Said' to a Russian user"
    Checked "the installed quorvin-unpack speaks Russian to a Russian user"
    Said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$Usr/bin/quorvin" 2>&1) &&
        Fail "the installed quorvin started without a display"
    [[ $Said == "quorvin: no display to open the window on (DISPLAY is not set)"* ]] ||
        Fail "the installed quorvin said '$Said' without a display"
    Checked "the installed quorvin tells that there is no display"
    ;;
desktop-entry)
    Need desktop-file-validate
    Entry=$Share/applications/quorvin.desktop
    desktop-file-validate "$Entry" || Fail "desktop-file-validate found faults"
    Value() { sed -n "s/^$1=//p" "$Entry"; }
    [[ $(Value Exec) == "quorvin %f" ]] || Fail "Exec=$(Value Exec)"
    [[ -n $(Value 'Name\[ru\]') ]] || Fail "no Name[ru]"
    Icon=$(Value Icon)
    [[ -f $Share/icons/hicolor/32x32/apps/$Icon.png ]] || Fail "no 32x32 icon named $Icon"
    Type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$Share/mime/packages/quorvin.xml")
    [[ $(Value MimeType) == "$Type;" ]] || Fail "MimeType=$(Value MimeType), the package has $Type"
    Checked "the desktop entry is valid, runs quorvin %f, and names the icon and the file type"
    for Size in 32 128; do
        Got=$(file -b "$Share/icons/hicolor/${Size}x$Size/apps/$Icon.png")
        [[ $Got == "PNG image data, $Size x $Size,"* ]] || Fail "the ${Size}x$Size icon is: $Got"
    done
    Need xmllint
    xmllint --noout "$Share/icons/hicolor/scalable/apps/$Icon.svg" || Fail "the SVG icon"
    Checked "icons of 32x32 and 128x128 pixels, and a scalable one"
    ;;
appstream)
    Need appstreamcli
    Info=$Share/metainfo/org.quorvin.Quorvin.metainfo.xml
    appstreamcli validate --no-net "$Info" || Fail "appstreamcli validate found faults"
    Launched=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<\/launchable>.*/\1/p' "$Info")
    [[ -f $Share/applications/$Launched ]] || Fail "it launches '$Launched', not installed"
    Checked "the AppStream metainfo is valid and launches the installed desktop entry"
    ;;
mime-type)
    Need xmllint
    Need update-mime-database
    Need xdg-mime
    Need gio
    Package=$Share/mime/packages/quorvin.xml
    xmllint --noout "$Package" || Fail "xmllint found faults"
    Folder=$(Samples)
    # The installed tree's types as a system of its own would know them: its package in a
    # database made here, beside the system's own.
    Data=$Folder/share
    mkdir -p "$Data/mime/packages"
    cp "$Package" "$Data/mime/packages/"
    Made=$(update-mime-database -V "$Data/mime" 2>&1) || Fail "update-mime-database: $Made"
    if grep -qiE 'warning|unknown|error' <<<"$Made"; then
        Fail "update-mime-database: $Made"
    fi
    cp "$Folder/texture.pak" "$Folder/texture"
    printf 'PACK\0\0\0\0\0\0\0\0' >"$Folder/other-game.pak"
    # Asked the way a GNOME desktop asks (GLib's reading of the database, which weighs the
    # signatures where two types claim the same name).
    Query() {
        XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$Folder/home" XDG_DATA_DIRS="$Data:/usr/share" \
            xdg-mime query filetype "$1" 2>/dev/null
    }
    while read -r File Expected; do
        Got=$(Query "$Folder/$File") || Fail "xdg-mime query filetype $File failed"
        [[ $Got == "$Expected" ]] || Fail "$File is $Got to xdg-mime, not $Expected"
        Checked "$File is $Got"
    done <<'CASES'
sound.pak application/x-quorvin-pak
models.pak application/x-quorvin-pak
texture application/x-quorvin-pak
other-game.pak application/x-pak
CASES
    ;;
man-pages)
    Need man
    for Page in "$Share"/man/man1/*.1.gz "$Share"/man/ru/man1/*.1.gz; do
        Warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$Page" 2>&1 >/dev/null)
        [[ -z $Warnings ]] || Fail "$(basename "$Page"): $Warnings"
    done
    Checked "man --warnings has nothing to say about the pages, English and Russian"
    # Every page carries the release's date and the version the programs tell, filled in when
    # the build made it, and nothing left of the placeholders of its source.
    Version=$("$Usr/bin/quorvin-unpack" --version | sed 's/^quorvin-unpack //')
    Dates=()
    for Page in "$Share"/man/man1/*.1.gz "$Share"/man/ru/man1/*.1.gz; do
        Name=${Page#"$Share"/man/}
        Left=$(zcat "$Page" | { grep -oE '@[A-Za-z_]+@' || true; } | sort -u | tr '\n' ' ')
        [[ -z $Left ]] || Fail "$Name keeps the placeholders $Left"
        Footer=$(zcat "$Page" | sed -n 's/^\.TH [^ ]* 1 \([^ ]*\) "quorvin \([^"]*\)".*/\1 \2/p')
        [[ $Footer =~ ^([0-9]{4}-[0-9]{2}-[0-9]{2})\ (.*)$ ]] ||
            Fail "$Name has the title line: $(zcat "$Page" | head -1)"
        [[ ${BASH_REMATCH[2]} == "$Version" ]] ||
            Fail "$Name is of version ${BASH_REMATCH[2]}, the programs of $Version"
        Dates+=("${BASH_REMATCH[1]} $Name")
    done
    Different=$(printf '%s\n' "${Dates[@]}" | cut -d' ' -f1 | sort -u)
    [[ $(wc -l <<<"$Different") -eq 1 ]] || Fail "the pages differ in their dates: ${Dates[*]}"
    Checked "each page is of version $Version and of the date $Different"
    # The release the pages name is the changelog's latest.
    Log=$Share/doc/quorvin/changelog.gz
    Released=$(zcat "$Log" | head -n 1 | sed -n 's/^quorvin (\([^)]*\)).*/\1/p')
    Stamp=$(zcat "$Log" | sed -n 's/^ -- .*>  //p' | head -n 1)
    Day=$(date -u -d "$Stamp" +%F) || Fail "the changelog's latest entry has the date '$Stamp'"
    [[ $Released == "$Version" && $Day == "$Different" ]] ||
        Fail "the changelog's latest release is $Released of $Day, the pages $Version of $Different"
    Checked "the pages name the changelog's latest release"
    # Every option a program's --help lists is in its page, and every exit status, in each
    # language the page is written in.
    for Page in quorvin-unpack:C:man1:"0 1 2 3 130" quorvin-unpack:ru_RU:ru/man1:"0 1 2 3 130" \
        quorvin-pack:C:man1:"0 1 2 130" quorvin-pack:ru_RU:ru/man1:"0 1 2 130" \
        quorvin-mount:C:man1:"0 1 2" quorvin-mount:ru_RU:ru/man1:"0 1 2" \
        quorvin:C:man1:"0 1 2" quorvin:ru_RU:ru/man1:"0 1 2"; do
        IFS=: read -r Program Language Folder Statuses <<<"$Page"
        Text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$Share/man/$Folder/$Program.1.gz" 2>/dev/null)
        Options=$(env -u LANGUAGE LC_ALL=$Language.UTF-8 "$Usr/bin/$Program" --help |
            grep -oE '^ +-[-a-zA-Z]+' | tr -d ' ')
        [[ -n $Options ]] || Fail "$Program --help lists no options"
        for Option in $Options; do
            grep -qF -- "$Option" <<<"$Text" || Fail "the page $Folder/$Program has no $Option"
        done
        for Status in $Statuses; do
            grep -qE "^ {7}$Status +[[:alpha:]]" <<<"$Text" ||
                Fail "the page $Folder/$Program has no status $Status"
        done
    done
    Checked "each page has every option of its program's --help and every exit status"
    ;;
esac
