#!/usr/bin/env bash
# Every test layer: the host (GoogleTest), the units (Vitest), the pages
# (Playwright on Chromium) and the desktop (the real application under Xvfb,
# driven through WebKitWebDriver).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh

step() { printf '\n== %s\n' "$1"; }

step "types"
npx tsc --noEmit -p .

step "host"
ctest --test-dir build/host --output-on-failure -j2

step "units"
npx vitest run

step "pages"
npx playwright test -c tests/pages/playwright.config.ts

step "desktop"
if [ -n "${DISPLAY:-}" ]; then
  node --test --test-concurrency=1 --test-timeout=600000 tests/desktop/
else
  xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 --test-timeout=600000 tests/desktop/
fi
