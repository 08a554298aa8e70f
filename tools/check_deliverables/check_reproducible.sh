#!/usr/bin/env bash
# check_reproducible.sh SOURCE_DIR SHIPPED_DIR SCRATCH_DIR
#
# Builds the win32 preset of SOURCE_DIR twice, in two fresh build trees under
# SCRATCH_DIR whose paths differ in length, and checks that both builds give
# the files of SHIPPED_DIR (the win32 build that the tests ran) byte for
# byte: each .rdx file and its .debug file. A release can then be rebuilt
# from its sources by anyone, anywhere, and checked against the archive.
#
# Also checks the debug link of each shipped .rdx: the name of its .debug
# file and the CRC-32 of that file's contents, by which a debugger accepts it.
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
objcopy=i686-w64-mingw32-objcopy

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

for module in "${modules[@]}"; do
  rdx=$shipped_dir/$module
  [[ -f $rdx && -f $rdx.debug ]] || { fail "$rdx or its .debug file is missing"; continue; }
  link=$(mktemp)
  copy=$(mktemp)
  if ! "$objcopy" --dump-section ".gnu_debuglink=$link" "$rdx" "$copy" 2>/dev/null; then
    fail "$module has no .gnu_debuglink section"
    rm -f "$link" "$copy"
    continue
  fi
  rm -f "$copy"
  # The file name, zero-padded to four bytes, then the CRC-32, little-endian.
  read -r named crc < <(python3 - "$link" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
print(data[:data.index(b"\0")].decode(), "%08x" % struct.unpack_from("<I", data, len(data) - 4)[0])
PYTHON
)
  rm -f "$link"
  actual=$(python3 -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$rdx.debug")
  [[ $named == "$module.debug" ]] || fail "$module links to '$named', not $module.debug"
  [[ $crc == "$actual" ]] || fail "$module links to a .debug file with CRC $crc; $module.debug has $actual"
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
