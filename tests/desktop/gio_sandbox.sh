#!/bin/sh
# Runs the given test program with a private XDG tree, so that GIO finds only
# the stand-in handlers the tests register there, and no session bus.
#
#   gio_sandbox.sh PROGRAM [ARGS…]
set -eu
dir="$(mktemp -d /tmp/quelvar-gio.XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/data/applications" "$dir/config" "$dir/runtime" "$dir/files" "$dir/share"
# The system's content types, but none of its applications.
ln -s /usr/share/mime "$dir/share/mime"
chmod 700 "$dir/runtime"
status=0
env XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" \
    XDG_DATA_DIRS="$dir/share" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/no-bus" \
    QUELVAR_GIO_SANDBOX="$dir" "$@" || status=$?
exit "$status"
