#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   ./test.sh              the normal build, in build/
#   ./test.sh --sanitize   the same suite under AddressSanitizer and UBSan, in build-asan/
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

./scripts/install-deps.sh

if [ $sanitize = 1 ]; then
  build=build-asan
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDELVORANT_SANITIZE=ON >/dev/null
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/.ci/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
else
  build=build
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Let moc rescan, so a header added since the last build is never missed.
find "$build" -path "*_autogen/timestamp" -delete 2>/dev/null || true
cmake --build "$build"

# Tests never touch the user's own preferences or session.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/run" && chmod 700 "$scratch/run"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
