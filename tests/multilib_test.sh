#!/bin/sh
# A static build for 32-bit x86 by a multilib g++ given -m32, as multilib
# distributions build for it: its archive is named i686 and its package
# would be i386, whatever the compiler's own target (x86_64); named amd64,
# it is refused. Needs the 32-bit C and C++ libraries (Debian:
# libc6-dev-i386, lib32stdc++-N-dev).
# Usage: multilib_test.sh SOURCE_DIR GXX
set -eu

source=$1
gxx=$2
context=multilib
. "$(dirname "$0")/harness.sh"

# Debian's gcc-multilib, which conflicts with its cross compilers, adds
# little more than /usr/include/asm, the same for both word sizes; where it
# is missing, a private include directory stands in for it.
flags=-m32
if [ ! -e /usr/include/asm ] && [ -d "/usr/include/$("$gxx" -dumpmachine)/asm" ]; then
	mkdir "$work/include"
	ln -s "/usr/include/$("$gxx" -dumpmachine)/asm" "$work/include/asm"
	flags="-m32 -isystem $work/include"
fi
printf '#include <iostream>\nint main() { std::cout << 1; }\n' >"$work/probe.cpp"
# shellcheck disable=SC2086 # the flags are words
if ! "$gxx" $flags -static -o "$work/probe" "$work/probe.cpp" 2>"$work/why"; then
	echo "skipped: $gxx -m32 links no static program here: $(tail -n 3 "$work/why")"
	exit 77
fi

# Named amd64, the same build is refused: it would be i386 under amd64's name.
if "$cmake" -S "$source" -B "$work/named" -DBUILD_TESTING=OFF -DEPOCHCLOCK_ARCHITECTURE=amd64 \
	-DCMAKE_CXX_COMPILER="$gxx" -DCMAKE_CXX_FLAGS="$flags" >"$work/named.log" 2>&1; then
	fail "configured for amd64 with -m32"
fi
tr -s ' \n' '  ' <"$work/named.log" | grep -q 'but the compiler builds for i386-linux-gnu' ||
	fail "amd64 with -m32 is refused for another reason: $(tail -n 15 "$work/named.log")"

"$cmake" -S "$source" -B "$work/build" -DBUILD_TESTING=OFF -DEPOCHCLOCK_STATIC=ON \
	-DCMAKE_CXX_COMPILER="$gxx" -DCMAKE_CXX_FLAGS="$flags" >"$work/configure.log" 2>&1 ||
	fail "configure: $(tail -n 15 "$work/configure.log")"
"$cmake" --build "$work/build" >"$work/build.log" 2>&1 || fail "build: $(tail -n 15 "$work/build.log")"
"$cpack" --config "$work/build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
	fail "cpack: $(tail -n 15 "$work/cpack.log")"
archives=$(cd "$work/package" && ls ./*.tar.gz)
[ "$archives" = "./epochclock-$("$source/tools/version")-linux-i686.tar.gz" ] ||
	fail "the -m32 archive is named $archives"

names=$("$cmake" -DBINARY="$work/build/epochclock" -P "$source/cmake/elf_machine.cmake" 2>&1) ||
	fail "elf_machine: $names"
[ "$names" = "i386 i686" ] || fail "the -m32 binary is taken for $names"
echo "multilib: pass ($archives)"
