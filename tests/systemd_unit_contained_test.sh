#!/bin/sh
# The unit test installs nothing outside its work directory, as root or
# not, when a packager's install directories are absolute: a private build
# whose directories point into a stand-in for the host's is left empty.
# Usage: systemd_unit_contained_test.sh SOURCE_DIR UNIT_TEST
set -eu

source=$1
unit_test=$2
. "$(dirname "$0")/harness.sh"

host=$work/host
if ! { "$cmake" -S "$source" -B "$work/own" -DBUILD_TESTING=OFF -DCMAKE_INSTALL_BINDIR="$host/bin" \
	-DCMAKE_INSTALL_MANDIR="$host/man" -DEPOCHCLOCK_SYSTEMD_UNIT_DIR="$host/systemd" &&
	"$cmake" --build "$work/own"; } >"$work/own.log" 2>&1; then
	fail "configure and build: $(tail -n 20 "$work/own.log")"
fi
status=0
sh "$unit_test" "$work/own" >"$work/unit.log" 2>&1 || status=$?
[ ! -e "$host" ] || fail "the unit test wrote outside its work directory: $(find "$host")"
[ "$status" -eq 0 ] || fail "the unit test: $(cat "$work/unit.log")"
echo "contained: pass"
