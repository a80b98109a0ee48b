#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillbee needs.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libsqlite3-dev sqlite3 nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev zlib1g-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev libfontconfig-dev
  libgtest-dev libgmock-dev googletest
  nodejs npm
  chromium firefox-esr xvfb xauth webkit2gtk-driver
  libsecret-tools gnome-keyring dbus dbus-x11 curl python3
  python3-xlib
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian dpkg-dev x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Node is often installed outside Debian's packages (nvm, NodeSource); keep what is there.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
