#!/bin/sh
# The systemd unit as `cmake --install` puts it in place: systemd-analyze
# verifies it (with its man page found) and rates its exposure at most 1.0.
# Where its ExecStart points is the install test's concern.
# Usage: systemd_unit_test.sh BUILD_DIR
# The install goes into a DESTDIR under the test's work directory, whatever
# the install directories (absolute ones too), so that nothing is written
# outside it, as root or not.
set -eu

build=$1
. "$(dirname "$0")/harness.sh"

staged=$work/staged
DESTDIR=$staged "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
	fail "cmake --install into a DESTDIR: $(cat "$work/install.log")"
unit=$staged$(install_dir "$build" EPOCHCLOCK_SYSTEMD_UNIT_DIR /usr)/epochclock@.service
[ -f "$unit" ] || fail "no unit at ${unit#"$staged"}"

# An instance of the template, as `systemctl enable epochclock@tty1` makes.
# Its ExecStart names the binary where it is staged, which verify wants to
# find.
instance=$work/verify/epochclock@tty1.service
mkdir "$work/verify"
sed "s|^ExecStart=.*|ExecStart=$staged$(install_dir "$build" CMAKE_INSTALL_BINDIR /usr)/epochclock|" \
	"$unit" >"$instance"
MANPATH=$staged$(install_dir "$build" CMAKE_INSTALL_MANDIR /usr) systemd-analyze verify "$instance" \
	>"$work/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$work/verify.log")"
[ ! -s "$work/verify.log" ] || fail "systemd-analyze verify: $(cat "$work/verify.log")"

systemd-analyze security --offline=yes "$instance" >"$work/security" 2>&1 || true
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p' "$work/security")
[ -n "$exposure" ] || fail "no exposure level: $(tail -n 5 "$work/security")"
awk -v e="$exposure" 'BEGIN { exit !(e <= 1.0) }' ||
	fail "exposure $exposure, more than 1.0: $(grep '✗' "$work/security")"
echo "unit: pass (exposure $exposure)"
