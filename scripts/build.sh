#!/usr/bin/env bash
# Builds the site and the host: build/host/kernwell carries the whole site inside.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/host -j"$(nproc)"
