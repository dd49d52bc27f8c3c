#!/usr/bin/env bash
# Builds the program and starts its window. Without a display (a bare server, say) the window
# opens on a virtual one under Xvfb, which at least shows that it starts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "start: no display; starting the window on a virtual one (xvfb-run)" >&2
    exec xvfb-run -a build/quorvin
fi
exec build/quorvin
