#!/bin/sh
# install: `cmake --install` into a DESTDIR lays out the tree and writes
# nothing into the build tree but install_manifest.txt, also with the
# absolute install directories Nix gives, or no unit directory; the unit's
# ExecStart names the binary each time. package: the .deb CPack makes
# holds the same tree and Debian's files.
# Usage: install_test.sh install|package SOURCE_DIR BUILD_DIR EXPECTED_FRAME
# Needs FIXED_CLOCK_LIBRARY (tests/fixed_clock.cpp, built).
set -eu

mode=$1
source=$2
build=$3
oracle=$4
. "$(dirname "$0")/harness.sh"
frozen=1234567890
"$oracle" "$frozen" >"$work/expected"

# The first frame a binary draws with the clock frozen at a known second.
first_frame() {
	env -i ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$FIXED_CLOCK_LIBRARY" \
		FIXED_CLOCK=$frozen "$1" | head -c "$(wc -c <"$work/expected")"
}

# Where this build puts the systemd unit: relative to the prefix, absolute,
# or nowhere ("" or OFF).
unit_dir=$(sed -n 's/^EPOCHCLOCK_SYSTEMD_UNIT_DIR:STRING=//p' "$build/CMakeCache.txt")
# Where the binary and the man page go with the prefix /usr, which the
# tests install into and Debian's package has.
bin_dir=$(install_dir "$build" CMAKE_INSTALL_BINDIR /usr)
man_dir=$(install_dir "$build" CMAKE_INSTALL_MANDIR /usr)

# names_binary UNIT BINARY: the unit starts BINARY.
names_binary() {
	[ -f "$1" ] || fail "no unit at ${1#"$work"}"
	exec_start=$(sed -n 's/^ExecStart=//p' "$1")
	[ "$exec_start" = "$2" ] || fail "the unit $1 starts '$exec_start', not $2"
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
	bin=$root$bin_dir/epochclock
	page=$root$man_dir/man1/epochclock.1.gz
	[ -x "$bin" ] || fail "no executable at $bin_dir/epochclock"
	[ -f "$page" ] || fail "no man page at $man_dir/man1/epochclock.1.gz"

	warnings=$(page_warnings "$page")
	[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
	LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'epochclock - full-screen terminal clock' ||
		fail "the man page has no NAME line"
	case $unit_dir in
	"" | OFF) ;;
	*) names_binary "$root$(install_dir "$build" EPOCHCLOCK_SYSTEMD_UNIT_DIR /usr)/epochclock@.service" \
		"$bin_dir/epochclock" ;;
	esac

	first_frame "$bin" >"$work/installed"
	cmp -s "$work/installed" "$work/expected" || fail "the installed binary draws another frame"
}

# The files under the build tree written after the file $1 was, but for
# ctest's own logs and what the tests make in their TMPDIR.
written_since() {
	find "$build" -newer "$1" -type f ! -path "$build/Testing/*" ! -path "${TMPDIR:-/nonexistent}/*" |
		sed "s|^$build/||" | sort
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
	[ -z "$unit" ] || names_binary "$work/staged$unit" "$exec_start"
}

# Installs from this build into two prefixes at once, round after round, as
# ctest -j or a packager building for two prefixes may run them: each unit
# names the binary of its own prefix.
installs_side_by_side() {
	for round in 1 2 3 4 5 6 7 8; do
		pids=""
		for prefix in /usr /opt/epochclock; do
			rm -rf "$(side_root "$prefix")"
			DESTDIR=$(side_root "$prefix") "$cmake" --install "$build" --prefix "$prefix" \
				>"$(side_root "$prefix").log" 2>&1 &
			pids="$pids $!"
		done
		# A bare wait would pass over a failed install; each is waited
		# for before failing, so that each says what went wrong.
		failed=0
		for pid in $pids; do
			wait "$pid" || failed=1
		done
		[ "$failed" = 0 ] || fail "round $round: an install failed: $(cat "$work"/side*.log)"
		for prefix in /usr /opt/epochclock; do
			names_binary "$(find "$(side_root "$prefix")" -name 'epochclock@.service')" \
				"$(install_dir "$build" CMAKE_INSTALL_BINDIR "$prefix")/epochclock"
		done
	done
}

# The DESTDIR of a side-by-side install into PREFIX.
side_root() { echo "$work/side$(echo "$1" | tr / _)"; }

case $mode in
install)
	touch "$work/before"
	sleep 1 # file times may be as coarse as a second
	DESTDIR=$work/root "$cmake" --install "$build" --prefix /usr >/dev/null
	check_tree "$work/root"
	# Debian's copyright and changelog belong to the package alone.
	doc=$work/root$(install_dir "$build" CMAKE_INSTALL_DOCDIR /usr)
	[ ! -e "$doc" ] || fail "cmake --install put $(ls "$doc") in place"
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
	case $unit_dir in
	"" | OFF) ;;
	*) installs_side_by_side ;;
	esac
	;;
package)
	"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
	# Named for the architecture the build is for.
	set -- "$work"/out/epochclock_*_*.deb
	{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "cpack made no one epochclock_*.deb"
	[ "$(dpkg-deb -f "$1" Package)" = epochclock ] || fail "wrong package name"
	# A packager's own, else dist/debian/control's.
	maintainer=$(sed -n 's/^EPOCHCLOCK_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
	[ -n "$maintainer" ] || maintainer=$(sed -n 's/^Maintainer: //p' "$source/dist/debian/control")
	[ -n "$maintainer" ] || fail "neither the build nor dist/debian/control names a maintainer"
	[ "$(dpkg-deb -f "$1" Maintainer)" = "$maintainer" ] || fail "the maintainer is not '$maintainer'"
	dpkg-deb -f "$1" Depends | grep -q 'libc6' || fail "library dependencies were not worked out"
	[ -n "$(dpkg-deb -f "$1" Description | sed 1d)" ] || fail "no long description"
	dpkg-deb -x "$1" "$work/root"
	check_tree "$work/root"
	doc=$(install_dir "$build" CMAKE_INSTALL_DOCDIR /usr)
	for file in copyright changelog.gz; do
		[ -f "$work/root$doc/$file" ] || fail "no $doc/$file"
	done
	;;
*)
	fail "unknown mode $mode"
	;;
esac
echo "$mode: pass"
