#!/bin/sh
# Runs a command with a /dev/shm of its own. The built plug-in that it loads writes the suite's
# shared-memory blocks under their real names (/ArdixLink_v2_<uid>, /ArdixProd_v4_<uid>): in here
# they never meet those of a session running on this machine, nor of another test, and they
# vanish with the command. Root gets a mount namespace; others a user namespace of their own.
# Where neither is allowed, the command runs on the machine's /dev/shm, after a warning.
set -eu
private='mount --make-rprivate / && mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"'
probe='mount --make-rprivate / && mount -t tmpfs tmpfs /dev/shm'

if unshare -m sh -c "$probe" 2>/dev/null; then
    exec unshare -m sh -c "$private" sh "$@"
elif unshare -Urm sh -c "$probe" 2>/dev/null; then
    exec unshare -Urm sh -c "$private" sh "$@"
fi

echo "with-private-shm: no private /dev/shm here; running on the machine's own" >&2
exec "$@"
