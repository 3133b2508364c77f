#!/usr/bin/env bash
# Runs the end-to-end tests of the desktop program inside a network namespace
# of their own: the program, the fake backend, the virtual display and the
# WebDriver all live there, so the discovery broadcast never reaches a real
# network. Exit code 77 means the sandbox could not be made (test skipped).
#
#   tests/e2e/run.sh BUILD_DIR [node --test arguments…] [FILE.test.mjs…]
#     (the files named, or every test file here)
#   tests/e2e/run.sh BUILD_DIR --script FILE [arguments…]   (one node script
#     in the same sandbox instead of the tests: the benchmarks of the window)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)"
shift

if [ "${QUELVAR_E2E_INSIDE:-}" != 1 ]; then
  for tool in unshare ip Xvfb WebKitWebDriver node; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 77; }
  done
  for bin in quelvar fake_backend; do
    [ -x "$build/$bin" ] || { echo "e2e: $build/$bin has not been built" >&2; exit 1; }
  done
  outer_ns="$(readlink /proc/self/ns/net)"
  if [ "$(id -u)" -eq 0 ]; then ns_flags=(-n); else ns_flags=(-r -n); fi
  if ! unshare "${ns_flags[@]}" true 2>/dev/null; then
    echo "e2e: cannot create a network namespace here" >&2
    exit 77
  fi
  # A mount namespace too, where it can be had: the display's socket folder
  # is then this sandbox's own (see below).
  own_mounts=0
  if unshare "${ns_flags[@]}" -m true 2>/dev/null; then ns_flags+=(-m) own_mounts=1; fi
  exec env QUELVAR_E2E_INSIDE=1 QUELVAR_E2E_OWN_MOUNTS="$own_mounts" QUELVAR_E2E_OUTER_NS="$outer_ns" \
    unshare "${ns_flags[@]}" -- "$0" "$build" "$@"
fi

# Inside the namespace from here on. Refuse to go on if, somehow, this is
# still the machine's own network.
if [ "$(readlink /proc/self/ns/net)" = "${QUELVAR_E2E_OUTER_NS:-}" ]; then
  echo "e2e: not in a separate network namespace; refusing to run" >&2
  exit 1
fi

# Loopback, plus a veth pair whose first end carries the default route: the
# limited broadcast needs a route, and leaves through v0 to the listener on
# 0.0.0.0 in this same namespace.
ip link set lo up
ip link add qv0 type veth peer name qv1
ip addr add 10.77.0.1/24 dev qv0
ip link set qv0 up
ip link set qv1 up
ip route add default dev qv0

# Test files named relative to the caller's folder, which is left below.
args=()
for arg in "$@"; do
  case "$arg" in *.test.mjs) args+=("$(cd "$(dirname "$arg")" && pwd)/$(basename "$arg")") ;; *) args+=("$arg") ;; esac
done
set -- "${args[@]}"

work="$(mktemp -d /tmp/quelvar-e2e.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program's data (local storage) and everything else per-user goes here.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
       XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# File dialogs open in the current folder instead of "Recent", so the tests
# can type paths into them.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-recent-files-enabled=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
# The user's download folder, where the save dialog starts.
mkdir -p "$HOME/Descargas"
printf 'XDG_DOWNLOAD_DIR="$HOME/Descargas"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$work"

# The system's default handler for web, mail and phone links, as GIO finds it:
# here a script that notes each address it is asked to open.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$work/opener.sh" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened.txt"
OPENER
chmod +x "$work/opener.sh"
cat >"$XDG_DATA_HOME/applications/quelvar-test-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Test opener
Exec=$work/opener.sh %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
NoDisplay=true
DESKTOP
{
  echo "[Default Applications]"
  for s in http https mailto tel; do echo "x-scheme-handler/$s=quelvar-test-opener.desktop"; done
} >"$XDG_CONFIG_HOME/mimeapps.list"
# The web view composites through Mesa's software renderer here; drawn on
# the calling thread rather than a pool of threads, one per core, which every
# frame wakes: with the suite's windows side by side those wake-ups cost more
# than the drawing.
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# /tmp/.X11-unix is shared by every sandbox on the machine, and a client that
# reaches its display by the socket's path (Node cannot reach the abstract
# one) could meet another sandbox's display there: each sandbox with a mount
# namespace of its own gets a private folder. On a machine that has never
# run a display, the sandboxes CTest starts together all find the folder
# missing: whichever makes it first, the others take it as made.
if [ "${QUELVAR_E2E_OWN_MOUNTS:-0}" = 1 ]; then
  mkdir -p -m 1777 /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix 2>/dev/null || true
fi
# Every sandbox has sockets of its own, so each would take display 0; but the
# servers compile their keymaps into files named by the display number in a
# folder all of them share, and one reading another's half-written file
# exits. So each takes a number of its own, from this shell's process id;
# and none resets (which compiles the keymap again) when its last client
# leaves. A number another sandbox holds makes the server exit: the next
# try takes the next number.
display=$(( 100 + $$ % 30000 ))
for try in 1 2 3; do
  exec 3>"$work/display"
  Xvfb ":$(( display + try - 1 ))" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    { [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; } && break
    sleep 0.1
  done
  exec 3>&-
  if [ -s "$work/display" ]; then
    pids+=("$xvfb")
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  echo "e2e: Xvfb did not start (try $try)" >&2
  cat "$work/xvfb.log" >&2
done
[ -s "$work/display" ] || exit 1
export DISPLAY=":$(head -n1 "$work/display")"

if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --fork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-pid=4 4>"$work/dbus.pid"
  pids+=("$(cat "$work/dbus.pid")")
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
fi

export QUELVAR_BIN="$build/quelvar" FAKE_BACKEND_BIN="$build/fake_backend" \
       QUELVAR_PAGE_DIR="$build/page" QUELVAR_E2E_WORK="$work" QUELVAR_E2E_HOST=10.77.0.1
status=0
if [ "${1:-}" = --script ]; then
  node "${@:2}" || status=$?
else
  # The test files named, or else every one.
  files=()
  for arg in "$@"; do case "$arg" in *.test.mjs) files+=("$arg") ;; esac; done
  [ "${#files[@]}" -gt 0 ] || files=("$here"/*.test.mjs)
  args=()
  for arg in "$@"; do case "$arg" in *.test.mjs) ;; *) args+=("$arg") ;; esac; done
  node --test --test-concurrency=1 "${args[@]}" "${files[@]}" || status=$?
fi
exit "$status"
