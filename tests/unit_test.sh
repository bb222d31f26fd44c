#!/bin/sh
# The systemd unit as `cmake --install` puts it in place. Installs into two
# prefixes run side by side, round after round, and each unit must name the
# binary its own install put there. Then systemd-analyze verifies the unit
# (with its man page found) and rates its exposure at most 1.0.
# Usage: unit_test.sh BUILD_DIR UNIT_DIR
# UNIT_DIR is the build's EPOCHCLOCK_SYSTEMD_UNIT_DIR, relative to the prefix
# or absolute; an absolute one is installed under a DESTDIR of its own.
set -eu

build=$1
unit_dir=$2
. "$(dirname "$0")/harness.sh"

prefixes="$work/usr $work/opt/epochclock"

case $unit_dir in
/*) destdir_of() { echo "$1.root"; } ;;
*) destdir_of() { :; } ;;
esac

unit_of() {
	case $unit_dir in
	/*) echo "$(destdir_of "$1")$unit_dir/epochclock@.service" ;;
	*) echo "$1/$unit_dir/epochclock@.service" ;;
	esac
}

install_into() {
	log=$work/install$(printf '%s' "${1#"$work"}" | tr / _).log
	DESTDIR=$(destdir_of "$1") "$cmake" --install "$build" --prefix "$1" >"$log" 2>&1 ||
		fail "cmake --install --prefix $1: $(cat "$log")"
}

# The install, package and unit tests install at the same time under
# ctest -j; so may a packager building for two prefixes.
for round in 1 2 3 4 5 6 7 8; do
	pids=""
	for prefix in $prefixes; do
		rm -rf "$prefix" "$prefix.root"
		install_into "$prefix" &
		pids="$pids $!"
	done
	# A bare wait would pass over a failed install; each is waited for
	# before failing, so that each says what went wrong.
	failed=0
	for pid in $pids; do
		wait "$pid" || failed=1
	done
	[ "$failed" = 0 ] || fail "round $round: an install failed"
	for prefix in $prefixes; do
		unit=$(unit_of "$prefix")
		[ -f "$unit" ] || fail "round $round: no unit at $unit"
		exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
		[ "$exec_start" = "$prefix/bin/epochclock" ] ||
			fail "round $round: ExecStart is $exec_start under $prefix"
	done
done

for prefix in $prefixes; do
	unit=$(unit_of "$prefix")
	if [ -n "$(destdir_of "$prefix")" ]; then
		continue # ExecStart names a binary under the DESTDIR, not there
	fi
	[ -x "$prefix/bin/epochclock" ] || fail "ExecStart names no installed binary"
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
echo "unit: pass (exposure ${exposure:-not rated under a DESTDIR})"
