#!/bin/sh
# Stands in for objdump and nm in the checker's self-test: the "module" named
# last is a sample name, and the output is the canned one stored beside it.
# A sample without section headers of its own has those of the good module.
for module; do :; done
case " $* " in
  *" -p "*) exec cat "$module.objdump" ;;
  *" -d "*) exec cat "$module.disasm" ;;
  *" -h "*)
    [ -f "$module.headers" ] || module=$(dirname "$module")/pe-good
    exec cat "$module.headers" ;;
  *) exec cat "$module.nm" ;;
esac
