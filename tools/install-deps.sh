#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing.
# Works on a bare Debian 12 machine (bash and apt, nothing else): as root, or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential make cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libloki-dev libpolyclipping-dev zlib1g-dev
  liblcms2-dev liblcms2-utils libfontconfig-dev libfreetype-dev libcairo2-dev
  libpoppler-glib-dev libqpdf-dev qt6-base-dev qt6-svg-dev qt6-image-formats-plugins ghostscript qpdf poppler-utils
  fonts-dejavu-core python3-fonttools pandoc
  hyphen-en-us libhyphen-dev python3-pyphen wamerican
  libxml2-utils unzip locales epubcheck
  binutils
  # Only the layout benchmark's comparison pass shapes text with HarfBuzz.
  libharfbuzz-dev valgrind
  libcups2-dev
  # Another program's clipboard text read off the window's thread.
  libxcb1-dev
  time
  # The program under a virtual X server (the e2e tests, some with a small window manager), and
  # the spell checker.
  xvfb xauth xdotool xclip libx11-6 openbox x11-utils
  # A desktop session manager of the checks' own, which ends the session under the program.
  libsm-dev
  hunspell hunspell-en-us libhunspell-dev
)

# With --clang, also the second compiler and its sanitizer and fuzzer runtimes (clang builds,
# `make fuzz`).
if [ "${1:-}" = "--clang" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

# Runs a command as root: directly when root, else through sudo. Only a machine that lacks
# something needs either; a user without sudo is told so rather than failing half-way.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "install-deps: this needs root, and this user is not root and has no sudo:" \
         "run ./tools/install-deps.sh as root once" >&2
    exit 1
  fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  # sudo drops the caller's environment, so the frontend is set on the far side of it.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-format tests run under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if [ -f /etc/locale.gen ]; then
    as_root sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi
