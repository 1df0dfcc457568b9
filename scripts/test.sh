#!/usr/bin/env bash
# Builds and runs every test, then builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test again; both builds treat compiler warnings as errors. Exits non-zero on any failure.
# Usage: scripts/test.sh [ctest arguments, e.g. -R Chess]
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

run_suite() {
  local dir=$1 label=$2
  shift 2
  echo "== $label: build"
  if ! scripts/setup.sh --werror --build-dir "$dir" $( [ "$label" = sanitizers ] && echo --sanitize ); then
    echo "== $label: BUILD FAILED"
    return 1
  fi
  echo "== $label: tests"
  local log="$dir/ctest.log"
  # The backend's tests run on PostgreSQL too when a throwaway server can be started for them.
  local pg=()
  if compgen -G "/usr/lib/postgresql/*/bin/initdb" >/dev/null; then pg=(scripts/with-postgres.sh); fi
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "${pg[@]}" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 900 -LE netfault "$@" >"$log" 2>&1
  local rc=$?
  # The bad-network test times a path of its own processes (switches, a delaying filter): it runs alone, on a
  # machine no other test loads.
  ctest --test-dir "$dir" --output-on-failure --timeout 900 -L netfault "$@" >>"$log" 2>&1 || rc=1
  if [ $rc -ne 0 ]; then
    grep -E -A40 '(\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout)' "$log" | head -200
  fi
  # The runner's closing lines.
  sed -n '/tests passed\|tests failed out of/,$p' "$log"
  return $rc
}

run_suite build plain "$@" || status=1
run_suite build-asan sanitizers "$@" || status=1
if [ $status -eq 0 ]; then echo "== all tests passed (plain and sanitizers)"; else echo "== FAILURES above"; fi
exit $status
