#!/usr/bin/env bash
# `make run`: starts the program. The desktop program is not built yet, so this runs the
# engine driver on what exists.
set -euo pipefail
BUILD=${1:-build}
echo "Pagewick Vuzuzuzaz: the desktop program is not built yet; running the engine driver."
"$BUILD/tools/pw_driver" values
