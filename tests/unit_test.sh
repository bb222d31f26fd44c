#!/bin/sh
# The systemd unit as `cmake --install` puts it in place: systemd-analyze
# verifies it (with its man page found) and rates its exposure at most 1.0.
# Where its ExecStart points is the install test's concern.
# Usage: unit_test.sh BUILD_DIR UNIT_DIR
# UNIT_DIR is the build's EPOCHCLOCK_SYSTEMD_UNIT_DIR, relative to the prefix
# or absolute; an absolute one cannot be installed without root, and is not
# verified here.
set -eu

build=$1
unit_dir=$2
. "$(dirname "$0")/harness.sh"

case $unit_dir in
/*)
	echo "skipped: the unit goes to $unit_dir, outside any prefix of the test's"
	exit 77
	;;
esac
prefix=$work/usr
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
	fail "cmake --install --prefix $prefix: $(cat "$work/install.log")"
unit=$prefix/$unit_dir/epochclock@.service
[ -f "$unit" ] || fail "no unit at $unit"

# An instance of the template, as `systemctl enable epochclock@tty1` makes.
instance=$(dirname "$unit")/epochclock@tty1.service
MANPATH=$(install_dir "$build" CMAKE_INSTALL_MANDIR "$prefix") systemd-analyze verify "$instance" >"$work/verify" 2>&1 ||
	fail "systemd-analyze verify: $(cat "$work/verify")"
[ ! -s "$work/verify" ] || fail "systemd-analyze verify: $(cat "$work/verify")"

systemd-analyze security --offline=yes "$instance" >"$work/security" 2>&1 || true
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' "$work/security")
[ -n "$exposure" ] || fail "no exposure level: $(tail -n 5 "$work/security")"
awk -v e="$exposure" 'BEGIN { exit !(e <= 1.0) }' ||
	fail "exposure $exposure, more than 1.0: $(grep '✗' "$work/security")"
echo "unit: pass (exposure $exposure)"
