#!/usr/bin/env bash
# run-checked.sh gtest COMMAND...
# run-checked.sh line TEXT COMMAND...
#
# Runs a test program (COMMAND: the program with its emulator, if any, and
# its arguments) and judges it by its own summary as well as by its exit
# status. An emulator can end without having run anything and still exit 0
# (wine with a broken prefix or without its 32-bit side does), so a zero
# status alone proves nothing.
#
#   gtest  a GoogleTest program: it must list at least one test, and its run
#          must end with "[  PASSED  ]" for every test it listed (skipped ones
#          aside) and show no "[  FAILED  ]".
#   line   any program: its output must hold the line TEXT.
#
# The output is passed on as it comes; Windows line ends are allowed.
set -uo pipefail

if (($# < 2)); then
  echo "usage: run-checked.sh gtest COMMAND... | run-checked.sh line TEXT COMMAND..." >&2
  exit 2
fi
kind=$1
shift
case $kind in
  gtest) ;;
  line) expected_line=$1; shift ;;
  *) echo "run-checked.sh: unknown kind $kind (gtest or line)" >&2; exit 2 ;;
esac

log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
  echo "run-checked.sh: FAILED: $*" >&2
  exit 1
}

listed=0
if [[ $kind == gtest ]]; then
  # Test names are the indented lines; disabled tests are listed but not run.
  "$@" --gtest_list_tests >"$log" 2>&1
  status=$?
  ((status == 0)) || { cat "$log"; fail "listing the tests ended with status $status"; }
  listed=$(tr -d '\r' <"$log" | awk '
    /^[^ ]/ { suite_disabled = ($0 ~ /(^|\/)DISABLED_/) }
    /^  [^ ]/ && !suite_disabled && $1 !~ /^DISABLED_/ { n++ }
    END { print n + 0 }')
  ((listed > 0)) || { cat "$log"; fail "the program listed no tests"; }
fi

"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
((status == 0)) || fail "exit status $status"

output=$(tr -d '\r' <"$log")
case $kind in
  gtest)
    if grep -q '^\[  FAILED  \]' <<<"$output"; then fail "a test failed"; fi
    passed=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' <<<"$output")
    skipped=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' <<<"$output")
    [[ -n $passed ]] || fail "no \"[  PASSED  ]\" summary: the program did not run to its end"
    ((passed + ${skipped:-0} == listed)) ||
      fail "$passed tests passed and ${skipped:-0} were skipped, but the program lists $listed"
    ;;
  line)
    grep -qxF -- "$expected_line" <<<"$output" || fail "no line \"$expected_line\" in the output"
    ;;
esac
