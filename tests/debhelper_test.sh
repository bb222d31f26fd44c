#!/bin/sh
# A distribution packager's build: the release tarball, unpacked with the
# minimal debian/ directory of tests/debian (plain dh with the cmake build
# system; its description, copyright file and changelog made from the
# project's own texts), built by dpkg-buildpackage as an unprivileged user (nobody when
# run as root) with HOME=/nonexistent and no terminal. With "check" the
# tests run under dh_auto_test, blhc finds no flag missing from the build
# log and lintian finds no error or warning beyond the one every new
# package gets; with "nocheck" the tests are left out, as on a builder
# without the test tools.
# Usage: debhelper_test.sh SOURCE_DIR check|nocheck
set -eu

source=$1
mode=$2
context=$mode
. "$(dirname "$0")/harness.sh"

# Runs a command as the build user, in a session of its own (no
# controlling terminal), with a builder's bare environment.
as_builder() {
	if [ "$(id -u)" -eq 0 ]; then
		set -- setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
	fi
	setsid -w "$@"
}

# As root the build runs as nobody, who may not reach a work directory in
# a build tree under root's home: it builds in a directory of its own.
build=$work
if [ "$(id -u)" -eq 0 ]; then
	build=$(mktemp -d /tmp/epochclock-debhelper.XXXXXX)
	removed_with_test "$build"
	chown nobody:nogroup "$build"
fi
tarball=$("$source/tools/release-tarball" "$build")
top=$(basename "$tarball" .tar.gz)
as_builder tar -xzf "$tarball" -C "$build"
as_builder cp -R "$build/$top/tests/debian" "$build/$top/debian"
# What debian/ holds of the project's own texts is made from them: the
# description, and the copyright file and changelog, as the project's
# package makes them.
{
	printf 'Description: %s\n' "$(head -n 1 "$build/$top/dist/description")"
	sed '1d; s/^/ /' "$build/$top/dist/description"
} >"$build/description"
# shellcheck disable=SC2016 # expanded by the inner shell
as_builder sh -c 'cat "$1" >>"$2"' sh "$build/description" "$build/$top/debian/control"
maintainer=$(sed -n 's/^Maintainer: //p' "$build/$top/debian/control")
as_builder "$cmake" -DSOURCE_DIR="$build/$top" -DOUTPUT_DIR="$build/$top/debian" -DMAINTAINER="$maintainer" \
	-DDEBIAN_REVISION=-1 -DCOMPRESS=OFF -P "$build/$top/cmake/debian_docs.cmake" >"$work/docs.log" 2>&1 ||
	fail "debian_docs.cmake: $(cat "$work/docs.log")"

options=""
[ "$mode" = nocheck ] && options=nocheck
if ! (cd "$build/$top" && as_builder env -i HOME=/nonexistent PATH=/usr/bin:/bin LC_ALL=C \
	DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -b -us -uc -d) >"$work/build.log" 2>&1 </dev/null; then
	tail -n 60 "$work/build.log" >&2
	fail "dpkg-buildpackage failed"
fi

set -- "$build"/epochclock_*.deb
{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "no one package: $*"
deb=$1
dpkg-deb -c "$deb" >"$work/contents"
grep -q ' ./usr/bin/epochclock$' "$work/contents" || fail "the package has no /usr/bin/epochclock"

if [ "$mode" = check ]; then
	grep -q 'dh_auto_test' "$work/build.log" || fail "dh_auto_test did not run"
	grep -q '100% tests passed' "$work/build.log" ||
		fail "the tests did not all pass: $(grep -E 'tests passed|Failed|Skipped' "$work/build.log")"
	blhc --all "$work/build.log" >"$work/blhc" 2>&1 || fail "blhc: $(cat "$work/blhc")"
	# Every new package is told to close a bug that asks for it.
	findings=$(lintian "$deb" 2>/dev/null | grep -v 'initial-upload-closes-no-bugs' || true)
	printf '%s\n' "$findings" | grep -q '^[EW]:' && fail "lintian: $findings"
fi
# What ran and what was skipped, for whoever reads the log.
grep -aE 'tests passed|\*\*\*Skipped|Not Run' "$work/build.log" || true
echo "debhelper ($mode): pass"
