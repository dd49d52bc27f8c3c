#!/usr/bin/env bash
# Configures and builds the project into build/ (programs land at build/quorvin-unpack, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
