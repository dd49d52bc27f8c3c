#!/usr/bin/env bash
# Builds the programs and starts the window. Where there is no display (a bare server, say), it
# shows the command line doing the same work instead: it makes the sample archives, unpacks one
# with quorvin-unpack, and says how to open the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/quorvin "$@"
fi

echo "start: no display here to open the window on; unpacking a sample archive with quorvin-unpack instead"
build/quorvin-samples samples >/dev/null
build/quorvin-unpack samples/sound.pak samples/sound
cat <<'TEXT'

The files above are the entries of samples/sound.pak; samples/sound/Extract.log records the run.
To open the window, run scripts/start.sh in a desktop session (or over ssh -X), or start
build/quorvin there; on this machine, build/quorvin-unpack ARCHIVE FOLDER does the same work.
TEXT
