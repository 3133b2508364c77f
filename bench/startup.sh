#!/usr/bin/env bash
# Start-up benchmark of the desktop program: time from process start to the
# page's first bridge calls, and resident memory of the UI process, the WebKit
# web process and the network process; median of several runs under Xvfb.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# The page's first calls are get_system_version and then discover_servers;
# the clock stops when the discovery datagram arrives, so the figure is the
# time to the first call plus one bridge round trip. Everything runs inside a
# network namespace of its own, where that broadcast cannot reach a real network.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
runs="${2:-7}"

if [ "${QUELVAR_BENCH_INSIDE:-}" != 1 ]; then
  [ -x "$build/quelvar" ] || { echo "startup: build $build/quelvar first" >&2; exit 1; }
  if [ "$(id -u)" -eq 0 ]; then ns_flags=(-n); else ns_flags=(-r -n); fi
  exec env QUELVAR_BENCH_INSIDE=1 QUELVAR_BENCH_OUTER_NS="$(readlink /proc/self/ns/net)" \
    unshare "${ns_flags[@]}" -- "$0" "$build" "$runs"
fi
if [ "$(readlink /proc/self/ns/net)" = "${QUELVAR_BENCH_OUTER_NS:-}" ]; then
  echo "startup: not in a separate network namespace; refusing to run" >&2
  exit 1
fi

ip link set lo up
ip link add qv0 type veth peer name qv1
ip addr add 10.77.0.1/24 dev qv0
ip link set qv0 up
ip link set qv1 up
ip route add default dev qv0

work="$(mktemp -d /tmp/quelvar-bench.XXXXXX)"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
exec 3>&-

QUELVAR_BENCH_WORK="$work" node "$here/startup.mjs" "$build/quelvar" "$runs"
