#!/bin/sh
# Packaging with a multi-config generator: Ninja Multi-Config configures,
# `cmake --build --config Release` builds and `cpack -C Release` packs, and
# the Debian package is the same bytes as that of a single-config Release
# build of the same source.
# Usage: multi_config_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

# made NAME: the one package that the private build NAME made, in
# $work/NAME.out.
made() {
	set -- "$work/$1.out"/epochclock_*.deb
	{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "not one package: $*"
	echo "$1"
}

if ! { "$cmake" -S "$source" -B "$work/multi" -G "Ninja Multi-Config" -DBUILD_TESTING=OFF &&
	grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja Multi-Config$' "$work/multi/CMakeCache.txt" &&
	"$cmake" --build "$work/multi" --config Release &&
	(cd "$work/multi" && "$cpack" -C Release -B "$work/multi.out"); } >"$work/multi.log" 2>&1; then
	fail "Ninja Multi-Config: $(tail -n 20 "$work/multi.log")"
fi
if ! { "$cmake" -S "$source" -B "$work/single" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
	"$cmake" --build "$work/single" &&
	(cd "$work/single" && "$cpack" -B "$work/single.out"); } >"$work/single.log" 2>&1; then
	fail "Ninja: $(tail -n 20 "$work/single.log")"
fi
cmp -s "$(made multi)" "$(made single)" || fail "the multi-config package differs from the single-config one"
echo "multi_config: pass"
