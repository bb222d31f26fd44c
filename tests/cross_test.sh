#!/bin/sh
# The clock built for another Debian architecture with its cross compiler,
# run under qemu-user with that target's libraries; then its package.
# Usage: cross_test.sh i386|armhf|arm64 SOURCE_DIR BANNER_PICTURE
# Builds the preset of that name, as the README tells, into build/ARCH.
set -eu

arch=$1
source=$2
picture=$3
case $arch in
i386) triple=i686-linux-gnu qemu=qemu-i386 ;;
armhf) triple=arm-linux-gnueabihf qemu=qemu-arm ;;
arm64) triple=aarch64-linux-gnu qemu=qemu-aarch64 ;;
*) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
	echo "FAIL ($arch): $*" >&2
	exit 1
}

# The frame showing $1, built from the ASCII picture of the banner.
expected_frame() {
	printf '\033[H\033[2J\033[3J'
	sed -f "${picture%.txt}.sed" "$picture"
	printf '\nUNIX Timestamp: %s\n\n' "$1"
}

# The first frame BINARY draws under emulation with the clock reading $2.
first_frame() {
	timeout 60 "$qemu" -L "/usr/$triple" -E LD_PRELOAD="$work/fixed_clock.so" \
		-E FIXED_CLOCK="$2" "$1" | head -c "$(expected_frame "$2" | wc -c)"
}

# check_frames BINARY VALUE...: each value drawn exactly.
check_frames() {
	binary=$1
	shift
	for value in "$@"; do
		expected_frame "$value" >"$work/expected"
		first_frame "$binary" "$value" >"$work/shown"
		cmp -s "$work/expected" "$work/shown" ||
			fail "at $value it shows: $(sed -n 8p "$work/shown")"
	done
}

# The highest version of SYMBOLS (GLIBC or GLIBCXX) that BINARY needs.
highest_need() {
	readelf -V --wide "$1" | grep -o "Name: $2_[0-9.]*" | sed "s/.*_//" | sort -V | tail -n 1
}

cd "$source"
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" >/dev/null
"$triple-g++" -std=c++20 -O2 -shared -fPIC -o "$work/fixed_clock.so" tests/fixed_clock.cpp

check_frames "build/$arch/epochclock" 0 2147483647 2147483648 -2147483649 10000000000

# Without 64-bit time a 32-bit target must refuse to build at all.
if "$triple-g++" -std=c++20 -fsyntax-only -Isrc src/main.cpp 2>"$work/errors"; then
	[ "$arch" = arm64 ] || fail "it builds with a 32-bit time_t"
elif ! grep -q 'time_t must be a signed 64-bit integer' "$work/errors"; then
	fail "a 32-bit time_t build fails for another reason: $(cat "$work/errors")"
fi

cpack --preset "$arch" -B "$work/package" >/dev/null
deb=$work/package/epochclock_*_"$arch".deb
# shellcheck disable=SC2086 # the pattern names one file
set -- $deb
[ -f "$1" ] || fail "no epochclock_*_$arch.deb"
deb=$1
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"
depends=$(dpkg-deb -f "$deb" Depends)
[ "$depends" = "libc6 (>= 2.34), libstdc++6 (>= 12)" ] || fail "Depends is '$depends'"
dpkg-deb -x "$deb" "$work/root"
binary=$work/root/usr/bin/epochclock
# The written-out dependencies cover what the binary needs: glibc 2.34 and
# the C++ library of GCC 12 (symbol version GLIBCXX_3.4.30).
glibc=$(highest_need "$binary" GLIBC)
glibcxx=$(highest_need "$binary" GLIBCXX)
[ "$(printf '%s\n' "$glibc" 2.34 | sort -V | tail -n 1)" = 2.34 ] ||
	fail "it needs glibc $glibc, more than Depends gives"
[ "$(printf '%s\n' "$glibcxx" 3.4.30 | sort -V | tail -n 1)" = 3.4.30 ] ||
	fail "it needs GLIBCXX_$glibcxx, more than Depends gives"
check_frames "$binary" 2147483648

echo "cross $arch: pass (needs glibc $glibc, GLIBCXX_$glibcxx)"
