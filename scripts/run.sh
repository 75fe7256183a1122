#!/usr/bin/env bash
# Builds kernwell and opens its window. Without a display, it runs on a
# virtual one (Xvfb). Arguments are passed to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual one (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" env KERNWELL_SOFTWARE_RENDERING=1 ./build/host/kernwell "$@"
fi
exec ./build/host/kernwell "$@"
