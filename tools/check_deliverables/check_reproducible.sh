#!/usr/bin/env bash
# check_reproducible.sh SOURCE_DIR SHIPPED_DIR SCRATCH_DIR
#
# Builds the win32 preset of SOURCE_DIR twice, in two fresh build trees under
# SCRATCH_DIR whose paths differ in length, and checks that both builds give
# the files of SHIPPED_DIR (the win32 build that the tests ran) byte for
# byte: each .rdx file and its .debug file. A release can then be rebuilt
# from its sources by anyone, anywhere, and checked against the archive.
#
# Also checks that each shipped .rdx and its .debug file carry the same
# build ID, by which a debugger finds the one for the other and accepts it.
#
# Prints one line per problem, and exits 1 if there is any.
set -euo pipefail

if (($# != 3)); then
  echo "usage: check_reproducible.sh SOURCE_DIR SHIPPED_DIR SCRATCH_DIR" >&2
  exit 2
fi
source_dir=$1
shipped_dir=$2
scratch=$3
readonly modules=(OrvelPinmark.rdx OrvelTwinflip.rdx)
objdump=i686-w64-mingw32-objdump

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The build ID in a module's CodeView entry, as objdump shows it.
build_id() {
  "$objdump" -p "$1" 2>/dev/null | sed -nE 's/.*\(format RSDS signature ([0-9a-f]+) age .*/\1/p' | head -n1
}

for module in "${modules[@]}"; do
  rdx=$shipped_dir/$module
  [[ -f $rdx && -f $rdx.debug ]] || { fail "$rdx or its .debug file is missing"; continue; }
  id=$(build_id "$rdx")
  debug_id=$(build_id "$rdx.debug")
  if [[ -z $id ]]; then
    fail "$module has no build ID"
  elif [[ $id != "$debug_id" ]]; then
    fail "$module has build ID $id, its .debug file ${debug_id:-none}"
  fi
done

# Two trees at different depths, so that no path of either can hide in the
# output unnoticed.
trees=("$scratch/a" "$scratch/second/tree")
rm -rf "$scratch"
for tree in "${trees[@]}"; do
  log=$scratch/$(basename "$tree").log
  mkdir -p "$tree"
  if ! { cmake -S "$source_dir" --preset win32 -B "$tree" && cmake --build "$tree"; } >"$log" 2>&1; then
    cat "$log"
    fail "the build in $tree failed"
    exit 1
  fi
  for module in "${modules[@]}"; do
    for file in "$module" "$module.debug"; do
      cmp -s "$shipped_dir/$file" "$tree/$file" ||
        fail "$tree/$file differs from $shipped_dir/$file: $(cmp "$shipped_dir/$file" "$tree/$file" 2>&1 | head -n1)"
    done
  done
done

if ((failures == 0)); then
  echo "ok   two clean builds give the shipped files byte for byte: ${modules[*]} and their .debug files"
  rm -rf "$scratch"
fi
((failures == 0))
