#!/bin/sh
# The systemd unit as `cmake --install` puts it in place: for two prefixes
# ExecStart names the binary that install put there; systemd-analyze
# verifies it (with its man page found) and rates its exposure at most 1.0.
# Usage: unit_test.sh BUILD_DIR
set -eu

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
	echo "FAIL: $*" >&2
	exit 1
}

for prefix in "$work/usr" "$work/opt/epochclock"; do
	cmake --install "$build" --prefix "$prefix" >/dev/null
	unit=$prefix/lib/systemd/system/epochclock@.service
	[ -f "$unit" ] || fail "no unit at $unit"
	exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
	[ "$exec_start" = "$prefix/bin/epochclock" ] || fail "ExecStart is $exec_start under $prefix"
	[ -x "$exec_start" ] || fail "ExecStart names no installed binary"

	# An instance of the template, as `systemctl enable epochclock@tty1` makes.
	instance=$(dirname "$unit")/epochclock@tty1.service
	MANPATH=$prefix/share/man systemd-analyze verify "$instance" >"$work/verify" 2>&1 ||
		fail "systemd-analyze verify: $(cat "$work/verify")"
	[ ! -s "$work/verify" ] || fail "systemd-analyze verify: $(cat "$work/verify")"

	systemd-analyze security --offline=yes "$instance" >"$work/security" 2>&1 || true
	exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' "$work/security")
	[ -n "$exposure" ] || fail "no exposure level: $(tail -n 5 "$work/security")"
	awk -v e="$exposure" 'BEGIN { exit !(e <= 1.0) }' ||
		fail "exposure $exposure, more than 1.0: $(grep '✗' "$work/security")"
done
echo "unit: pass (exposure $exposure)"
