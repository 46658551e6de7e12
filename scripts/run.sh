#!/usr/bin/env bash
# Builds Vantle and opens its window on the sample level. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DVANTLE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vantle
exec build/vantle "$@"
