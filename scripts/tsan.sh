#!/usr/bin/env bash
# Builds the acquisition tests with ThreadSanitizer into build/tsan and runs
# the camera's live view engine against the scanner library's test device:
# its thread and the GUI side share only atomic words and one frame slot
# under a mutex, and ThreadSanitizer checks that they do. No suppression
# covers our code. Not part of ./test.
#
#     scripts/tsan.sh [gtest filter]       (default: LiveEngine.*)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
ensure_packages "${TARVEX_BUILD_PACKAGES[@]}" "${TARVEX_TEST_PACKAGES[@]}"

filter=${1:-LiveEngine.*}

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_TSAN=ON \
    -DTARVEX_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$(build_jobs)" --target test_acquisition

# the scanner library's test configuration the build writes for the tests
export SANE_CONFIG_DIR=$PWD/build/tsan/sane
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
build/tsan/tests/test_acquisition --gtest_filter="$filter"
