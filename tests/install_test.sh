#!/bin/sh
# The install rules and the Debian package built from them.
# Usage: install_test.sh install|package BUILD_DIR
# Needs FIXED_CLOCK_LIBRARY (tests/fixed_clock.cpp, built).
set -eu

mode=$1
build=$2
. "$(dirname "$0")/harness.sh"

# The first frame a binary draws with the clock frozen at a known second.
first_frame() {
	env -i ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$FIXED_CLOCK_LIBRARY" \
		FIXED_CLOCK=1234567890 "$1" | head -c 517
}

# Checks a tree laid out under ROOT as the package or `cmake --install` lays it.
check_tree() {
	root=$1
	bin=$root/usr/bin/epochclock
	page=$root/usr/share/man/man1/epochclock.1.gz
	[ -x "$bin" ] || fail "no executable at /usr/bin/epochclock"
	[ -f "$page" ] || fail "no man page at /usr/share/man/man1/epochclock.1.gz"

	warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
	[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
	MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'epochclock - full-screen terminal clock' ||
		fail "the man page has no NAME line"

	first_frame "$bin" >"$work/installed"
	first_frame "$build/epochclock" >"$work/built"
	[ "$(wc -c <"$work/installed")" -eq 517 ] || fail "the installed binary drew no whole frame"
	cmp -s "$work/installed" "$work/built" || fail "the installed binary draws a different frame"
}

case $mode in
install)
	DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
	check_tree "$work/root"
	# Debian's copyright and changelog belong to the package alone.
	[ ! -e "$work/root/usr/share/doc" ] || fail "cmake --install put $(ls "$work/root/usr/share/doc"/*) in place"
	;;
package)
	cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
	# Named for the architecture the build is for.
	set -- "$work"/out/epochclock_*_*.deb
	{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "cpack made no one epochclock_*.deb"
	[ "$(dpkg-deb -f "$1" Package)" = epochclock ] || fail "wrong package name"
	[ "$(dpkg-deb -f "$1" Maintainer)" = "The epochclock authors <nobody@epochclock.invalid>" ] ||
		fail "wrong maintainer"
	dpkg-deb -f "$1" Depends | grep -q 'libc6' || fail "library dependencies were not worked out"
	[ -n "$(dpkg-deb -f "$1" Description | sed 1d)" ] || fail "no long description"
	dpkg-deb -x "$1" "$work/root"
	check_tree "$work/root"
	for doc in copyright changelog.gz; do
		[ -f "$work/root/usr/share/doc/epochclock/$doc" ] || fail "no /usr/share/doc/epochclock/$doc"
	done
	;;
*)
	fail "unknown mode $mode"
	;;
esac
echo "$mode: pass"
