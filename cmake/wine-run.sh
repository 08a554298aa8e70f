#!/bin/sh
# wine-run.sh ARCH PREFIX PROGRAM [ARGUMENTS...]
# wine-run.sh ARCH PREFIX wineboot --init
# wine-run.sh ARCH PREFIX --stop
#
# Runs a Windows program under wine in the wine prefix PREFIX (kept inside the
# build tree, so that builds never share or touch ~/.wine) and exits with the
# program's exit code. ARCH is win64 (64-bit programs, wine64) or win32
# (32-bit programs, 32-bit wine). The Windows toolchains name this script as
# the emulator of every test program, with the build tree's prefix as PREFIX.
#
# The prefix itself is made by running "wineboot --init" through this script
# once per test run (the setup fixture of the tests), before any program runs
# in it.
#
# 32-bit programs run under the 32-bit loader, /usr/lib/wine/wine, where this
# machine can run it. Where it cannot (a kernel without 32-bit support, or no
# wine32), they run in wine's in-process WoW64 mode instead: wine64 runs them
# itself when it cannot start the 32-bit loader, given the i386 PE DLLs of
# libwine:i386 on WINEDLLPATH; without those it starts nothing and still
# exits 0, which only the programs' own summaries show. The choice is made
# when the prefix is made, said loudly, and kept in PREFIX/orvel-wine-mode.
# ORVEL_WINE32_LOADER names another 32-bit loader (a missing file tries the
# WoW64 mode on a machine that could run 32-bit programs);
# ORVEL_WINE_I386_DLLS names a folder holding i386-windows/ for that mode.
set -eu

if [ "$#" -lt 3 ]; then
  echo "usage: $0 win64|win32 PREFIX PROGRAM [ARGUMENTS...] | ... PREFIX wineboot --init | ... PREFIX --stop" >&2
  exit 2
fi

arch=$1
WINEPREFIX=$2
shift 2
export WINEPREFIX
# Wine's own diagnostics would bury the test output.
export WINEDEBUG=-all
# No .NET or HTML engine: the prefix would otherwise offer to download them.
# No debugger either: one attached to a crashing program can end it with exit
# status 0, so that a crash would pass as success; without one, the program
# ends with its exception code (its low byte: 5 for an access violation).
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

wine64=/usr/lib/wine/wine64
wine32=${ORVEL_WINE32_LOADER:-/usr/lib/wine/wine}
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver32
mode_file=$WINEPREFIX/orvel-wine-mode

say() { echo "wine-run.sh: $*" >&2; }

# The i386 PE DLLs for the WoW64 mode: those of an installed libwine:i386, or
# else the package unpacked beside the prefix, not installed.
i386_dlls() {
  if [ -n "${ORVEL_WINE_I386_DLLS:-}" ]; then
    echo "$ORVEL_WINE_I386_DLLS"
    return
  fi
  if [ -f /usr/lib/i386-linux-gnu/wine/i386-windows/ntdll.dll ]; then
    echo /usr/lib/i386-linux-gnu/wine
    return
  fi
  unpacked=$WINEPREFIX.i386-dlls
  if [ ! -f "$unpacked/usr/lib/i386-linux-gnu/wine/i386-windows/ntdll.dll" ]; then
    version=$(dpkg-query -W -f='${Version}' libwine:amd64)
    download=$WINEPREFIX.download
    rm -rf "$download" "$unpacked"
    mkdir -p "$download"
    say "fetching libwine:i386 $version to unpack its i386 DLLs"
    (cd "$download" && apt-get download "libwine:i386=$version") >&2
    dpkg-deb -x "$download"/libwine_*_i386.deb "$unpacked"
    rm -rf "$download"
  fi
  echo "$unpacked/usr/lib/i386-linux-gnu/wine"
}

if [ "$1" = wineboot ]; then
  case $arch in
    win64) mode=win64 ;;
    win32)
      if "$wine32" --version >/dev/null 2>&1; then
        mode=win32
      else
        mode="wow64 $(i386_dlls)"
        say "======================================================================"
        say "this machine cannot run the 32-bit wine loader ($wine32)."
        say "The 32-bit test programs run in wine64's WoW64 mode instead, with the"
        say "i386 DLLs from ${mode#wow64 }."
        say "======================================================================"
      fi
      ;;
    *) say "unknown architecture $arch (win64 or win32)"; exit 2 ;;
  esac
  # A prefix made for another mode cannot be reused: a win32 prefix has no
  # 64-bit side for wine64.
  if [ -d "$WINEPREFIX" ] && [ "$(cat "$mode_file" 2>/dev/null)" != "$mode" ]; then
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
fi

if [ "$1" != wineboot ]; then
  if [ -f "$mode_file" ]; then
    mode=$(cat "$mode_file")
  elif [ "$1" != --stop ]; then
    echo "$0: no wine prefix at $WINEPREFIX; run the wine_prefix test (ctest -R wine_prefix) first" >&2
    exit 2
  fi
fi

case ${mode:-} in
  win32) wine=$wine32; export WINEARCH=win32 ;;
  wow64\ *) wine=$wine64; export WINEARCH=win64 WINEDLLPATH="${mode#wow64 }" ;;
  *) wine=$wine64; export WINEARCH=win64 ;;
esac

if [ "$1" = wineboot ]; then
  mkdir -p "$WINEPREFIX"
  # Start the server and wine's own session processes detached from this
  # command's output, and keep them a while after each program exits. Started
  # by a test program instead, they would hold its output open for seconds
  # after it ends, and the next program would start them all over again.
  # A server left by an earlier run of this build's programs would keep its
  # own session processes, so it is replaced.
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  "$wineserver" -w </dev/null >/dev/null 2>&1 || true
  "$wineserver" -p30 </dev/null >/dev/null 2>&1
  log=$WINEPREFIX/wineboot.log
  status=0
  "$wine" "$@" </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
    cat "$log" >&2
    say "wineboot ended with status $status and left no prefix at $WINEPREFIX"
    exit $((status ? status : 1))
  fi
  echo "$mode" >"$mode_file"
  exit 0
fi

# "--stop" ends the server and the session processes at the end of a test
# run, instead of letting them linger for a minute; no server is no error.
if [ "$1" = --stop ]; then
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  exit 0
fi

exec "$wine" "$@"
