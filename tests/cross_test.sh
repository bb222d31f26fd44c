#!/bin/sh
# The clock cross-built for ARCH as the README tells (no preset, but
# Ninja), run under qemu-user with that target's libraries; then its
# package. The binary must be what cmake/expected-binaries.txt says of its
# CPU, and the package is named for what its ELF header says, so a table
# row whose identity is another's fails here.
# Usage: cross_test.sh ARCH TRIPLET QEMU SOURCE_DIR EXPECTED_FRAME
# (as cmake/architectures.txt gives them; EXPECTED_FRAME prints a frame)
set -eu

arch=$1
triplet=$2
qemu=$3
source=$4
oracle=$5
context=$arch
. "$(dirname "$0")/harness.sh"
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"

# The first frame BINARY draws under emulation with the clock reading $2.
first_frame() {
	timeout 60 "$qemu" -L "/usr/$triplet" -E LD_PRELOAD="$work/fixed_clock.so" \
		-E FIXED_CLOCK="$2" "$1" | head -c "$("$oracle" "$2" | wc -c)"
}

# check_frames BINARY VALUE...: each value drawn exactly.
check_frames() {
	binary=$1
	shift
	for value in "$@"; do
		"$oracle" "$value" >"$work/expected"
		first_frame "$binary" "$value" >"$work/shown"
		cmp -s "$work/expected" "$work/shown" ||
			fail "at $value it shows: $(sed -n 8p "$work/shown")"
	done
}

cd "$source"
build=$work/build
"$cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DEPOCHCLOCK_ARCHITECTURE="$arch" >/dev/null
"$cmake" --build "$build" >/dev/null
why=$(expected_binary "$build/epochclock" "$arch") || fail "$why"
"$triplet-g++" -std=c++17 -O2 -shared -fPIC -o "$work/fixed_clock.so" tests/fixed_clock.cpp

# Around the 32-bit limit, before 1901, and the last second time_t holds.
check_frames "$build/epochclock" 0 2147483647 2147483648 2147483649 -2147483649 \
	10000000000 9223372036854775807

# Asked for a 32-bit time_t, whatever the compiler's default, a 32-bit
# target must refuse to build (64-bit targets have no 32-bit time_t).
if [ "$(architectures deb bits | awk -v arch="$arch" '$1 == arch { print $2 }')" = 32 ]; then
	if "$triplet-g++" -std=c++17 -fsyntax-only -D_TIME_BITS=32 -Isrc src/main.cpp 2>"$work/errors"; then
		fail "it builds with a 32-bit time_t"
	fi
	grep -q 'time_t must be a signed 64-bit integer' "$work/errors" ||
		fail "a 32-bit time_t build fails for another reason: $(cat "$work/errors")"
fi

# Packaged in French, where binutils speaks it; the Depends must still be
# that of the C locale, below.
french="LANGUAGE=fr LC_ALL=C.UTF-8"
# shellcheck disable=SC2086 # two settings
if ! env $french readelf --help 2>&1 | grep -q 'fichier'; then
	echo "note: readelf speaks no French here; packaging in the C locale"
	french="LC_ALL=C"
fi
# shellcheck disable=SC2086
env $french "$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
# shellcheck disable=SC2086 # the pattern names one file
set -- $work/package/epochclock_*.deb
{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "not one package: $*"
deb=$1
[ "${deb##*_}" = "$arch.deb" ] || fail "the package is named ${deb##*/}"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"
# Labelled as another architecture, the package is refused.
if "$cpack" --config "$build/CPackConfig.cmake" -B "$work/mislabelled" \
	-D CPACK_DEBIAN_PACKAGE_ARCHITECTURE=amd64 \
	>"$work/mislabelled.log" 2>&1; then
	fail "cpack labelled the $arch build amd64"
fi
# CMake wraps the message where it likes.
tr -s ' \n' '  ' <"$work/mislabelled.log" | grep -q "epochclock is built for $arch" ||
	fail "a mislabelled package fails for another reason: $(tail -n 5 "$work/mislabelled.log")"
depends=$(dpkg-deb -f "$deb" Depends)
dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/epochclock

# The Depends is what cmake/deb_depends.cmake works out for the binary in
# the C locale (tests/deb_depends_test.cmake checks how).
cat >"$work/depends.cmake" <<END
include("$source/cmake/deb_depends.cmake")
deb_depends("$binary" $arch readelf depends)
message("\${depends}")
END
worked_out=$(env LC_ALL=C LANGUAGE= "$cmake" -P "$work/depends.cmake" 2>&1) || fail "deb_depends: $worked_out"
[ "$depends" = "$worked_out" ] || fail "Depends is '$depends', not '$worked_out'"
check_frames "$binary" 2147483649 9223372036854775807

echo "cross $arch: pass (Depends: $depends)"
