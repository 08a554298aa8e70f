#!/usr/bin/env bash
# check_link_guards.sh CXX ENTRY LINKER_SCRIPT
#
# Links three small DLLs the way the Windows modules are linked (no C runtime,
# their own entry point ENTRY, the modules' linker script) and checks that the
# link refuses what a module without start-up code or imports must not hold:
# a plain one links; one with a global object's constructor, and one that
# calls into a system DLL, fail with the linker script's message.
#
# Prints one line per case, and exits 1 if any went otherwise.
set -euo pipefail

if (($# != 3)); then
  echo "usage: check_link_guards.sh CXX ENTRY LINKER_SCRIPT" >&2
  exit 2
fi
cxx=$1
entry=$2
script=$3
samples=$(cd "$(dirname "$0")" && pwd)/samples/link
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect SAMPLE MESSAGE: MESSAGE empty for a link that must succeed.
expect() {
  local sample=$1 message=$2 output rc=0
  output=$("$cxx" -O2 -shared -nostdlib -fno-exceptions -fno-asynchronous-unwind-tables -Wl,-e,"$entry" \
    -Wl,--no-undefined -Wl,-T,"$script" -o "$scratch/$sample.dll" "$samples/$sample.cpp" -lkernel32 2>&1) || rc=$?
  if [[ -z $message && $rc -ne 0 ]]; then
    echo "FAIL $sample: the link failed:"
    echo "$output"
    failures=$((failures + 1))
  elif [[ -n $message ]] && { ((rc == 0)) || ! grep -qF -- "$message" <<<"$output"; }; then
    echo "FAIL $sample: expected the link to fail with '$message'; exit status $rc, output:"
    echo "$output"
    failures=$((failures + 1))
  else
    echo "ok   $sample"
  fi
}

expect plain ""
expect global_constructor "a global object has a constructor, which a module without start-up code never runs"
expect imports "the module imports from another DLL: a module takes all it needs from the host"
((failures == 0))
