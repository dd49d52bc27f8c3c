#!/usr/bin/env bash
# quorvin-unpack over every sample archive under valgrind's memcheck: no error, no leak.
# Arguments: the quorvin-samples and quorvin-unpack programs.
set -euo pipefail
samples=$1
unpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$samples" "$work/samples" >/dev/null
for archive in sound texture models; do
    valgrind --quiet --error-exitcode=9 --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=all "$unpack" "$work/samples/$archive.pak" "$work/$archive" \
        >/dev/null
    echo "$archive.pak: no memcheck error, no leak"
done
