#!/usr/bin/env bash
# check_module.sh --format FORMAT [options] MODULE...
#
# Checks what the host sees of a built module before it runs any of its code:
# the machine type, the exported names it looks up, and the libraries the
# loader must find beside the module. The host looks the three entry points up
# by their plain names, and it ships no compiler runtime, so a decorated name
# or a dependency on a compiler's DLL makes the module unloadable for it. A
# Windows module holds nothing but its own code: it imports nothing, has no
# thread-local data, and no section beyond those its build makes.
#
#   --format FORMAT   the file format objdump must report: pei-i386 (the
#                     deliverables), pei-x86-64, elf64-x86-64 or elf32-i386
#   --sanitized       the module is built with the sanitizers, whose runtime
#                     libraries are then allowed among the ELF dependencies
#   --objdump TOOL    objdump of the module's target (default: objdump)
#   --nm TOOL         nm of the module's target, for ELF (default: nm)
#   --x87-only        the module runs on CPUs without MMX, SSE or SSE2 (the
#                     Pentium Pro and Pentium II class): its disassembly,
#                     every routine the compiler calls included, must hold
#                     no instruction of those extensions
#
# Prints one line per problem, and exits 1 if there is any.
set -euo pipefail

readonly entry_points=(DllInitRDCom DllGetClassObject DllCanUnloadNow)

format=
sanitized=0
x87_only=0
objdump=objdump
nm=nm
modules=()

while (($#)); do
  case $1 in
    --format) format=$2; shift 2 ;;
    --sanitized) sanitized=1; shift ;;
    --x87-only) x87_only=1; shift ;;
    --objdump) objdump=$2; shift 2 ;;
    --nm) nm=$2; shift 2 ;;
    --) shift; modules+=("$@"); break ;;
    -*) echo "check_module.sh: unknown option $1" >&2; exit 2 ;;
    *) modules+=("$1"); shift ;;
  esac
done

if [[ -z $format || ${#modules[@]} -eq 0 ]]; then
  echo "usage: check_module.sh --format FORMAT [--sanitized] [--x87-only] [--objdump TOOL] [--nm TOOL] MODULE..." >&2
  exit 2
fi

failures=0
module=

fail() {
  echo "FAIL $module: $*"
  failures=$((failures + 1))
}

# The names exported must be exactly the three entry points, undecorated.
check_exports() {
  local -a exported=("$@")
  local name wanted base found
  for name in "${exported[@]}"; do
    base=${name#_}
    base=${base%%@*}
    if [[ $name == *@* ]]; then
      fail "export '$name' is decorated; the host looks up '$base'"
      continue
    fi
    found=0
    for wanted in "${entry_points[@]}"; do
      [[ $name == "$wanted" ]] && found=1
    done
    ((found)) || fail "unexpected export '$name'; only ${entry_points[*]} may be exported"
  done
  for wanted in "${entry_points[@]}"; do
    found=0
    for name in "${exported[@]}"; do
      [[ $name == "$wanted" ]] && found=1
    done
    ((found)) || fail "missing export '$wanted'"
  done
}

# The sections a Windows module's build makes: code, data, the build ID and
# its debug directory, exports, the version resource and base relocations;
# on x86-64 also the unwind tables that Windows requires there.
readonly pe_sections=(.text .data .rdata .buildid .bss .edata .rsrc .reloc)
readonly pe64_unwind_sections=(.pdata .xdata)

# Data directories that stay empty in a module: every way of importing from
# another DLL, and thread-local data with its callbacks, all of which only
# a C runtime brings.
readonly empty_pe_directories=(1 9 b c d)

check_pe() {
  local dump=$1
  local magic= kind=
  case $format in
    pei-i386) magic=010b kind=PE32 ;;
    pei-x86-64) magic=020b kind=PE32+ ;;
  esac
  if [[ -n $magic ]] && ! grep -qE "^Magic[[:space:]]+$magic[[:space:]]" <<<"$dump"; then
    fail "optional header is not $kind (magic $magic)"
  fi

  local -a exports=()
  mapfile -t exports < <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$dump")
  check_exports "${exports[@]}"

  local dll
  while read -r dll; do
    [[ -z $dll ]] && continue
    fail "imports from '$dll'; a module imports nothing"
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump")

  local entry rva size name
  while read -r entry rva size name; do
    [[ " ${empty_pe_directories[*]} " == *" $entry "* ]] || continue
    ((16#$rva == 0 && 16#$size == 0)) && continue
    fail "data directory $entry (${name%% [[]*}) is not empty; a module imports nothing and has no TLS"
  done < <(sed -nE 's/^Entry ([0-9a-f]) ([0-9a-f]+) ([0-9a-f]+) (.*)$/\1 \2 \3 \4/p' <<<"$dump")

  local -a allowed=("${pe_sections[@]}")
  [[ $format == pei-x86-64 ]] && allowed+=("${pe64_unwind_sections[@]}")
  local headers section
  if ! headers=$("$objdump" -h "$module" 2>&1); then
    fail "$objdump cannot read its section headers: $headers"
    return
  fi
  # Section lines are "  index name size vma lma offset alignment".
  while read -r section; do
    [[ " ${allowed[*]} " == *" $section "* ]] ||
      fail "holds section '$section'; a module holds only ${allowed[*]}"
  done < <(awk '$1 ~ /^[0-9]+$/ && NF >= 7 { print $2 }' <<<"$headers")
}

check_elf() {
  local dump=$1
  local -a symbols=()
  local symbol_dump
  if ! symbol_dump=$("$nm" -D --defined-only "$module" 2>&1); then
    fail "$nm cannot read the dynamic symbols: $symbol_dump"
    return
  fi
  mapfile -t symbols < <(awk 'NF >= 3 { print $3 }' <<<"$symbol_dump")
  check_exports "${symbols[@]}"

  local library
  while read -r library; do
    [[ -z $library ]] && continue
    case $library in
      libc.so.* | libm.so.* | ld-linux*.so.*) ;;
      libasan.so.* | libubsan.so.*)
        ((sanitized)) || fail "needs sanitizer runtime '$library' outside a sanitizer build" ;;
      libstdc++* | libgcc_s*)
        fail "needs compiler runtime '$library'; the host process need not have it" ;;
      *)
        fail "needs '$library'; only libc, libm and the dynamic loader are allowed" ;;
    esac
  done < <(awk '$1 == "NEEDED" { print $2 }' <<<"$dump")
}

# Instructions a CPU without MMX, SSE or SSE2 stops at: everything that
# names an MMX, XMM (or wider) register, and those of the extensions that
# name none. Counted in the AT&T disassembly of every executable section.
readonly vector_registers='%(mm[0-7]|[xyz]mm[0-9]+)\b'
readonly registerless_vector='(ldmxcsr|stmxcsr|[lms]fence|prefetch[a-z0-9]*|movnti|clflush|emms)'

check_x87_only() {
  local disassembly count first
  if ! disassembly=$("$objdump" -d --no-show-raw-insn "$module" 2>&1); then
    fail "$objdump cannot disassemble it: $disassembly"
    return
  fi
  # Instruction lines are "  address:<tab>mnemonic operands".
  local matches
  matches=$(grep -E "^[[:space:]]*[0-9a-f]+:[[:space:]]" <<<"$disassembly" |
    grep -E "$vector_registers|[[:space:]]$registerless_vector([[:space:]]|\$)" || true)
  [[ -z $matches ]] && return
  count=$(wc -l <<<"$matches")
  first=$(head -n1 <<<"$matches" | sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//')
  fail "$count MMX, SSE or SSE2 instructions, which a Pentium Pro lacks; the first: $first"
}

for module in "${modules[@]}"; do
  before=$failures
  if ! dump=$("$objdump" -p "$module" 2>&1); then
    fail "$objdump cannot read it: $dump"
    continue
  fi
  actual=$(sed -n 's/.*file format //p' <<<"$dump" | head -n1)
  if [[ $actual != "$format" ]]; then
    fail "file format is '${actual:-unknown}', expected '$format' (wrong machine or object type)"
  fi
  case $format in
    pei-*) check_pe "$dump" ;;
    elf*) check_elf "$dump" ;;
    *) echo "check_module.sh: no rules for format '$format'" >&2; exit 2 ;;
  esac
  ((x87_only)) && check_x87_only
  ((failures == before)) && echo "ok   $module"
done

((failures == 0))
