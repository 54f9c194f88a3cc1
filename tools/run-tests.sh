#!/usr/bin/env bash
# Installs what is needed, builds everything and runs all tests: the unit and host tests in a
# Release build, then the thread-safety stress tests in a ThreadSanitizer build
# (PINDREL_SKIP_TSAN=1 leaves that build out), then the whole unit suite in an AddressSanitizer and
# UndefinedBehaviorSanitizer build with the framework's leak detector and logged assertions
# (PINDREL_SKIP_ASAN=1 leaves that build out).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-packages.sh

jobs=$(nproc)
build=${PINDREL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

# Tests that open windows need a display; give them a virtual one with a window manager, which
# framed windows and the host's embedded editor need (tools/with-window-manager.sh).
xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash tools/with-window-manager.sh ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ "${PINDREL_SKIP_TSAN:-0}" != "1" ]; then
    tsan=${PINDREL_TSAN_BUILD_DIR:-build-tsan}
    cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINDREL_SANITIZE=thread
    cmake --build "$tsan" -j "$jobs" --target pindrel_tests
    ctest --test-dir "$tsan" -L tsan --output-on-failure
fi

if [ "${PINDREL_SKIP_ASAN:-0}" != "1" ]; then
    asan=${PINDREL_ASAN_BUILD_DIR:-build-asan}
    cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPINDREL_SANITIZE=address,undefined \
        -DPINDREL_JUCE_CHECKS=ON
    cmake --build "$asan" -j "$jobs" --target pindrel_tests
    # Any report ends the run with a failure; only the framework's own code is suppressed. A
    # framework assertion fails the test that hit it (the test main's logger). The tests run in a
    # random order, all in one process. The framework's leak detector only logs an assertion when
    # the program ends: its output is scanned, and a leaked object fails the run as well.
    log="$asan/pindrel_tests.log"
    set +e
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp" \
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" \
        xvfb-run -a -s "-screen 0 1920x1080x24" \
        bash tools/with-window-manager.sh "$asan/tests/pindrel_tests" --gtest_shuffle 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    if grep -q -e "juce_LeakedObjectDetector" -e "Leaked objects detected" "$log"; then
        echo "The framework's leak detector reported leaked objects (see $log)."
        status=1
    fi
    if [ "$status" -ne 0 ]; then
        exit "$status"
    fi
fi
