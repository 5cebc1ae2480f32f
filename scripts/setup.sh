#!/usr/bin/env bash
# Installs what this project needs on Debian 12 (only the packages that are missing), then the
# page's npm packages from package-lock.json. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # native build
  g++ cmake pkg-config libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev
  libasio-dev libfmt-dev libgtest-dev libgmock-dev brotli
  # fuzzing the native readers (fuzz/run.sh): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
  # the C++ formatter and checker (scripts/clang-format.sh, scripts/tidy.sh): not part of clang
  clang-format clang-tidy
  # running the window headless, end-to-end tests and benchmarks
  xvfb xauth webkit2gtk-driver xdotool imagemagick dbus jq xxd libx11-dev libxext-dev
  # locale sources: the end-to-end tests build fr_FR/en_US with localedef into a temp folder
  locales
  # faces named by the stylesheet, and colour emoji (flags and icons are boxes without it)
  fonts-inter fonts-firacode fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  [[ $p == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)'; then
  echo "setup: Node.js 20.19 or newer is needed (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi

npm ci --no-audit --no-fund --loglevel=error
