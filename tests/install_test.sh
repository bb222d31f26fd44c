#!/bin/sh
# The install rules and the Debian package built from them.
#   install  `cmake --install` into a DESTDIR lays out the tree, writes
#            nothing into the build tree but install_manifest.txt (an
#            install as root would leave it root-owned), and takes the
#            install directories packagers give: absolute ones as Nix
#            gives them, and no systemd unit when its directory is OFF
#   package  the .deb CPack makes holds the same tree and Debian's files
# Usage: install_test.sh install|package SOURCE_DIR BUILD_DIR
# Needs FIXED_CLOCK_LIBRARY (tests/fixed_clock.cpp, built).
set -eu

mode=$1
source=$2
build=$3
. "$(dirname "$0")/harness.sh"

# The first frame a binary draws with the clock frozen at a known second.
first_frame() {
	env -i ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$FIXED_CLOCK_LIBRARY" \
		FIXED_CLOCK=1234567890 "$1" | head -c 517
}

# What the man page's renderers warn of: man-db's man with --warnings, and
# mandoc (the man of Alpine, Void and the BSDs) with its lint, whichever
# are here.
page_warnings() {
	linted=""
	if man --version 2>/dev/null | grep -q '^man [0-9]'; then
		{ man --warnings -l "$1" >/dev/null; } 2>&1
		linted=man-db
	fi
	if command -v mandoc >/dev/null; then
		mandoc -T lint -W warning "$1" 2>&1 || true
		linted="$linted mandoc"
	fi
	[ -n "$linted" ] || echo "(no lint: this man is neither man-db's nor mandoc's)" >&2
}

# Checks a tree laid out under ROOT as the package or `cmake --install` lays it.
check_tree() {
	root=$1
	bin=$root/usr/bin/epochclock
	page=$root/usr/share/man/man1/epochclock.1.gz
	[ -x "$bin" ] || fail "no executable at /usr/bin/epochclock"
	[ -f "$page" ] || fail "no man page at /usr/share/man/man1/epochclock.1.gz"

	warnings=$(page_warnings "$page")
	[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
	LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'epochclock - full-screen terminal clock' ||
		fail "the man page has no NAME line"
	unit=$root/usr/lib/systemd/system/epochclock@.service
	[ ! -f "$unit" ] || [ "$(sed -n 's/^ExecStart=//p' "$unit")" = /usr/bin/epochclock ] ||
		fail "the unit does not start /usr/bin/epochclock: $(grep ExecStart "$unit")"

	first_frame "$bin" >"$work/installed"
	first_frame "$build/epochclock" >"$work/built"
	[ "$(wc -c <"$work/installed")" -eq 517 ] || fail "the installed binary drew no whole frame"
	cmp -s "$work/installed" "$work/built" || fail "the installed binary draws a different frame"
}

# The files under the build tree written after the file $1 was, but for
# ctest's own logs.
written_since() {
	find "$build" -newer "$1" -type f ! -path "$build/Testing/*" | sed "s|^$build/||" | sort
}

# A private build configured with the cache settings given, installed
# into a DESTDIR under the prefix $1; prints where the unit went.
install_configured() {
	prefix=$1
	shift
	if ! { "$cmake" -S "$source" -B "$work/own" -DBUILD_TESTING=OFF "$@" &&
		"$cmake" --build "$work/own"; } >"$work/own.log" 2>&1; then
		fail "configure and build with $*: $(tail -n 20 "$work/own.log")"
	fi
	rm -rf "$work/staged"
	DESTDIR=$work/staged "$cmake" --install "$work/own" --prefix "$prefix" >"$work/own.log" 2>&1 ||
		fail "install with $*: $(tail -n 20 "$work/own.log")"
	(cd "$work/staged" && find . -name '*.service' | sed 's|^\.||')
}

# installs_unit PREFIX EXPECTED_UNIT EXPECTED_EXECSTART CACHE_SETTING...
installs_unit() {
	prefix=$1 unit=$2 exec_start=$3
	shift 3
	got=$(install_configured "$prefix" "$@")
	[ "$got" = "$unit" ] || fail "with $*, the unit went to '$got', not '$unit'"
	[ -z "$unit" ] || [ "$(sed -n 's/^ExecStart=//p' "$work/staged$unit")" = "$exec_start" ] ||
		fail "with $*: $(grep ExecStart "$work/staged$unit"), not $exec_start"
}

case $mode in
install)
	touch "$work/before"
	sleep 1 # file times may be as coarse as a second
	DESTDIR=$work/root "$cmake" --install "$build" --prefix /usr >/dev/null
	check_tree "$work/root"
	# Debian's copyright and changelog belong to the package alone.
	[ ! -e "$work/root/usr/share/doc" ] || fail "cmake --install put $(ls "$work/root/usr/share/doc"/*) in place"
	# Other tests install from this tree too, and write only the manifest.
	[ "$(written_since "$work/before")" = install_manifest.txt ] ||
		fail "installing wrote into the build tree: $(written_since "$work/before")"

	nix=/nix/store/0000-epochclock
	installs_unit /opt/ec /opt/ec/lib/systemd/system/epochclock@.service /opt/ec/bin/epochclock
	installs_unit "$nix" "$nix/lib/systemd/system/epochclock@.service" "$nix/bin/epochclock" \
		-DCMAKE_INSTALL_BINDIR="$nix/bin" -DEPOCHCLOCK_SYSTEMD_UNIT_DIR="$nix/lib/systemd/system"
	installs_unit /usr /etc/systemd/system/epochclock@.service /usr/bin/epochclock \
		-DCMAKE_INSTALL_BINDIR=bin -DEPOCHCLOCK_SYSTEMD_UNIT_DIR=/etc/systemd/system
	installs_unit /usr "" "" -DEPOCHCLOCK_SYSTEMD_UNIT_DIR=OFF
	installs_unit /usr "" "" -DEPOCHCLOCK_SYSTEMD_UNIT_DIR=
	;;
package)
	"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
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
