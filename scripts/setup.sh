#!/usr/bin/env bash
# Installs what building and testing kernwell needs on Debian 12: system
# packages (only the missing ones) and the npm packages of the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev libbrotli-dev libsodium-dev nlohmann-json3-dev libidn2-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
  xvfb xauth webkit2gtk-driver chromium
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  opentype-sanitizer python3-fonttools libharfbuzz-bin woff2 qpdf poppler-utils librsvg2-bin libxml2-utils unzip
  ffmpeg mkvtoolnix minisign openssl xdotool fontmake iproute2 webp pngcheck unicode-data
)

# Node.js may come from elsewhere than Debian; take Debian's only when there is none.
command -v node >/dev/null && command -v npm >/dev/null || APT_PACKAGES+=(nodejs npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# a working copy that borrows another checkout's packages (a link) leaves them to it
if [ ! -L node_modules ] && { [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; }; then
  npm ci --no-audit --no-fund --loglevel=error
fi
