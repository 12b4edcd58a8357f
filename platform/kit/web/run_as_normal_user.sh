#!/bin/sh
# Runs a web test program as the unprivileged user "nobody" (the engine's sandbox stays on; the
# start function leaves QTWEBENGINE_DISABLE_SANDBOX unset for such users). Exit 77 (skipped)
# unless this runs as root with runuser, and nobody can reach the program.
prog="$1"
[ "$(id -u)" = 0 ] || { echo "not root: skipped"; exit 77; }
command -v runuser >/dev/null 2>&1 || { echo "no runuser: skipped"; exit 77; }
id nobody >/dev/null 2>&1 || { echo "no user nobody: skipped"; exit 77; }
runuser -u nobody -- test -x "$prog" || { echo "nobody cannot run $prog: skipped"; exit 77; }
home="$(mktemp -d)" || exit 1
chown nobody "$home"
runuser -u nobody -- test -w "$home" || { rm -rf "$home"; echo "nobody cannot write $home: skipped"; exit 77; }
runuser -u nobody -- env -u QTWEBENGINE_DISABLE_SANDBOX -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$home" \
  QT_QPA_PLATFORM=offscreen "$prog"
rc=$?
rm -rf "$home"
exit $rc
