#!/bin/sh
# A build directory keeps the compiler of its first configure, so one
# configured again for another CPU is refused, saying to use a new
# directory, and is left as it was. Configured again for the same CPU (for
# the compiler's own, EPOCHCLOCK_ARCHITECTURE empty or the native row), it
# is taken. The cross cases need a cross compiler of cmake/architectures.txt.
# Usage: reconfigure_test.sh SOURCE_DIR
set -eu

source=$1
context=reconfigure
. "$(dirname "$0")/harness.sh"
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"

# The native row, and two cross-built CPUs: the first configure of $cross
# needs its compiler; $other is refused before any compiler is looked for.
native=$(architectures deb qemu | awk '$2 == "-" { print $1; exit }')
cross=$(architectures deb qemu triplet | while read -r deb qemu triplet; do
	[ "$qemu" = - ] || ! command -v "$triplet-g++" >/dev/null || { echo "$deb" && break; }
done)
other=$(architectures deb qemu | awk -v cross="$cross" '$2 != "-" && $1 != cross { print $1; exit }')

# configure DIR [ARCH]: configures DIR, for ARCH where given ("none" for
# empty), with what it says in $work/log. A packager's flags in the
# environment are for this machine's compiler, and a cross compiler may
# refuse them (-march=x86-64), so they are left out.
configure() {
	dir=$work/$1
	if [ $# -eq 2 ]; then
		set -- "-DEPOCHCLOCK_ARCHITECTURE=${2#none}"
	else
		set --
	fi
	env -u CXXFLAGS -u CPPFLAGS -u LDFLAGS "$cmake" -S "$source" -B "$dir" -DBUILD_TESTING=OFF "$@" >"$work/log" 2>&1
}

# The native row is named only where the compiler builds for it: on
# another builder (i386, arm64) naming it is refused for that reason, and
# its cases are left out.
if ! configure native "$native"; then
	tr -s ' \n' '  ' <"$work/log" | grep -q 'but the compiler builds for' ||
		fail "configuring for $native: $(tail -n 15 "$work/log")"
	native=""
fi

# FIRST NEXT RESULT: a directory configured first for FIRST, then for NEXT.
# A row that names a CPU missing here has fewer words, and is left out.
while read -r first next result; do
	[ -n "$result" ] || continue
	if [ ! -d "$work/$first" ]; then
		configure "$first" "$first" || fail "configuring for $first: $(tail -n 15 "$work/log")"
	fi
	if configure "$first" "$next"; then
		[ "$result" = taken ] || fail "configured for $first, then taken for $next"
		continue
	fi
	[ "$result" = refused ] || fail "configured for $first, then refused for $next: $(cat "$work/log")"
	tr -s ' \n' '  ' <"$work/log" | grep -q 'use a new build directory' ||
		fail "$first, then $next: refused with: $(cat "$work/log")"
	kept=$(sed -n 's/^EPOCHCLOCK_ARCHITECTURE:STRING=//p' "$work/$first/CMakeCache.txt")
	[ "$kept" = "${first#none}" ] || fail "$first, then $next: the directory is left for '$kept'"
	configure "$first" || fail "$first, then $next: then configured as it was, refused: $(tail -n 15 "$work/log")"
done <<END
none $native taken
none $other refused
$cross none refused
$cross $native refused
$cross $other refused
$cross $cross taken
END

[ -n "$cross" ] || { echo "skipped: the cross cases need a cross compiler of cmake/architectures.txt"; exit 77; }
echo "reconfigure: pass ($cross, $other${native:+, $native})"
