#!/bin/sh
# Checks the catalogues against the sources: the texts marked with Tr, TrN and TrNoop are
# gathered into a template (xgettext), and every catalogue must translate each of them, none
# fuzzy (msgcmp), and compile cleanly (msgfmt --check).
#
#   po/check-catalogue.sh SOURCE_FOLDER WORK_FOLDER
set -eu
source_folder=$1
work=$2
mkdir -p "$work"
cd "$source_folder"
find archive runtime cli tools \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort >"$work/sources"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=TrN:1,2 \
    --keyword=TrNoop --no-location --files-from="$work/sources" -o "$work/quorvin.pot"
status=0
for catalogue in po/*.po; do
    msgfmt --check -o /dev/null "$catalogue" || status=1
    # Each text of the sources translated, none fuzzy.
    msgcmp "$catalogue" "$work/quorvin.pot" || status=1
done
exit $status
