#!/usr/bin/env bash
# Builds and runs every test: the plain build (warnings are errors), the
# tests that need a real X server under Xvfb, the suite under
# AddressSanitizer+UBSan, the threaded tests under ThreadSanitizer, and a
# short run of every fuzz target.
# ZODEZ_TEST_STAGES picks stages (default: "release x11 pipewire asan tsan fuzz").
# Tests labelled pipewire run inside a private PipeWire session.
# Tests labelled x11 grab the keyboard and type: they run only on a private
# Xvfb display that this script starts, never on the desktop's own.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=${ZODEZ_TEST_STAGES:-release x11 pipewire asan tsan fuzz}
fuzz_seconds=${ZODEZ_FUZZ_SECONDS:-20}
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
started=$SECONDS

stage() { echo; echo "=== $1 ($(( SECONDS - started )) s so far)"; }

# ctest with the given arguments on a private X server of its own, or a
# note saying why the x11 tests were skipped. A desktop's Wayland session
# type is dropped: the capture would take the private server for Xwayland.
on_xvfb() {
  if ! command -v xvfb-run >/dev/null; then
    echo "x11 tests skipped: xvfb-run is not installed (package xvfb)"
    return 0
  fi
  env -u XDG_SESSION_TYPE ZODEZ_X11_TESTS=1 QT_QPA_PLATFORM=xcb xvfb-run -a -s "-noreset -screen 0 1280x1024x24" ctest "$@"
}

for s in $stages; do
  case $s in
    release)
      stage "build and test"
      scripts/build.sh build/release -DZODEZ_WERROR=ON
      ctest --test-dir build/release --output-on-failure -j "$jobs" -LE "x11|pipewire"
      ;;
    x11)
      stage "tests on a real X server (Xvfb)"
      scripts/build.sh build/release -DZODEZ_WERROR=ON
      # One at a time: they share the server's keyboard and focus.
      on_xvfb --test-dir build/release --output-on-failure -L x11
      ;;
    pipewire)
      stage "tests in a private PipeWire session"
      scripts/build.sh build/release -DZODEZ_WERROR=ON
      # One at a time: they share the session's server and stand-in nodes.
      scripts/pipewire-session.sh ctest --test-dir build/release --output-on-failure -L pipewire
      ;;
    asan)
      stage "AddressSanitizer + UBSan"
      ZODEZ_BUILD_TARGET=all scripts/build.sh build/asan -DZODEZ_WERROR=ON \
        -DZODEZ_SANITIZE=address,undefined -DZODEZ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
        ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE "x11|pipewire"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp \
        on_xvfb --test-dir build/asan --output-on-failure -L x11
      ;;
    tsan)
      stage "ThreadSanitizer (threaded tests)"
      ZODEZ_BUILD_TARGET=threaded_tests scripts/build.sh build/tsan -DZODEZ_WERROR=ON \
        -DZODEZ_SANITIZE=thread -DZODEZ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp \
        ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L threaded
      # This build registers only threaded tests: these are the threaded ones that need X.
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp \
        on_xvfb --test-dir build/tsan --output-on-failure -L x11
      ;;
    fuzz)
      stage "fuzz targets, ${fuzz_seconds} s each"
      ZODEZ_BUILD_TARGET=fuzz_targets scripts/build.sh build/fuzz -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DZODEZ_FUZZ=ON -DZODEZ_TESTS=OFF -DZODEZ_BENCH=OFF
      scripts/run-fuzz.sh build/fuzz/bin "$fuzz_seconds"
      ;;
    *) echo "unknown stage $s"; exit 1 ;;
  esac
done
echo
echo "All test stages passed in $(( SECONDS - started )) s."
