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

# The page tests keep both cores busy; the desktop tests mostly wait on the
# application, so they run beside them and print when both are done.
step "pages, with the desktop beside them"
mkdir -p build
desktop_log=build/desktop-tests.log
run_desktop() {
  if [ -n "${DISPLAY:-}" ]; then
    node --test --test-concurrency=1 --test-timeout=600000 tests/desktop/
  else
    xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 --test-timeout=600000 tests/desktop/
  fi
}
run_desktop >"$desktop_log" 2>&1 &
desktop_pid=$!
pages_rc=0
npx playwright test -c tests/pages/playwright.config.ts || pages_rc=$?
desktop_rc=0
wait "$desktop_pid" || desktop_rc=$?

step "desktop"
cat "$desktop_log"
[ "$pages_rc" -eq 0 ] || echo "The page tests failed (exit $pages_rc)." >&2
[ "$desktop_rc" -eq 0 ] || echo "The desktop tests failed (exit $desktop_rc)." >&2
[ "$pages_rc" -eq 0 ] && [ "$desktop_rc" -eq 0 ]
