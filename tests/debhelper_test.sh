#!/bin/sh
# A distribution packager's build, as tools/debian-package makes it: the
# release tarball, unpacked with the minimal debian/ directory of
# dist/debian (plain dh with the cmake build system; its description,
# copyright file and changelog made from the project's own texts), built
# by dpkg-buildpackage as an unprivileged user (nobody when run as root)
# with HOME=/nonexistent and no terminal. With "check" the tests run under
# dh_auto_test, blhc finds no flag missing from the build log and lintian
# finds no error or warning beyond the one every new package gets; with
# "nocheck" the tests are left out, as on a builder without the test
# tools. The tool checks all this; the test checks again, on its own, that
# the one package it left holds the clock.
# Usage: debhelper_test.sh SOURCE_DIR check|nocheck
set -eu

source=$1
mode=$2
context=$mode
. "$(dirname "$0")/harness.sh"

# As root the build runs as nobody, who may not reach a work directory in
# a build tree under root's home: it builds in a directory of its own.
dir=$work/package
if [ "$(id -u)" -eq 0 ]; then
	dir=$(mktemp -d /tmp/epochclock-debhelper.XXXXXX)
	removed_with_test "$dir"
fi
"$source/tools/debian-package" "$mode" "$dir" || fail "tools/debian-package $mode failed"

set -- "$dir"/epochclock_*.deb
{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "no one package in $dir: $*"
dpkg-deb -c "$1" >"$work/contents"
grep -q ' ./usr/bin/epochclock$' "$work/contents" || fail "the package has no /usr/bin/epochclock"
echo "debhelper ($mode): pass"
