#!/usr/bin/env bash
# Installs the Debian packages Quillbee needs: to build and run it, and with --tests also to test
# it (the browsers, the test frameworks, the package validators). Safe to run again: packages
# already present are left as they are. --list prints the packages it would look for instead.
#
#   ./scripts/install-deps.sh [--tests] [--list]
set -euo pipefail

# Building the program and its interface, and what the program calls while it runs (the keyring
# tool, the session bus).
BUILD_AND_RUN=(
  build-essential cmake pkg-config git ca-certificates
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev zlib1g-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev libfontconfig-dev
  nodejs npm
  libsecret-tools dbus
)
# Only the tests: the native test framework, the browsers and drivers the browser tests drive under
# a virtual display, a keyring and session bus of their own, the sanitizer and fuzzing compiler,
# and the validators of the package.
TESTS=(
  sqlite3 python3 python3-xlib curl
  libgtest-dev libgmock-dev googletest
  chromium firefox-esr xvfb xauth webkit2gtk-driver x11-utils
  gnome-keyring dbus-x11
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian dpkg-dev
)

PACKAGES=("${BUILD_AND_RUN[@]}")
list_only=0
for arg in "$@"; do
  case "$arg" in
    --tests) PACKAGES+=("${TESTS[@]}") ;;
    --list) list_only=1 ;;
    *) echo "usage: scripts/install-deps.sh [--tests] [--list]" >&2; exit 2 ;;
  esac
done
if ((list_only)); then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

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
