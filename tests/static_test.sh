#!/bin/sh
# The static build of one architecture and its release archive: the binary
# is what cmake/expected-binaries.txt says of its CPU, needs nothing from
# the system (no interpreter, no shared library), runs in an empty root,
# draws exact frames in one write each, and is archived with its man page
# and licences under the name a user matches to `uname -m`.
# Usage: static_test.sh ARCH UNAME RUNNER SOURCE_DIR EXPECTED_FRAME
# (RUNNER: "chroot" for amd64 on an x86_64 machine, else the qemu-user
# emulator, which gets an empty directory as its sysroot)
set -eu

arch=$1
uname=$2
runner=$3
source=$4
oracle=$5
context="static $arch"
. "$(dirname "$0")/harness.sh"
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"

cd "$source"
"$cmake" -S . -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DEPOCHCLOCK_STATIC=ON \
	-DEPOCHCLOCK_ARCHITECTURE="$arch" >"$work/configure.log"
"$cmake" --build "$work/build" >/dev/null
why=$(expected_binary "$work/build/epochclock" "$arch") || fail "$why"
kind=$(sed -n 's/^-- Linking epochclock \(static[^,:]*\).*/\1/p' "$work/configure.log")

# The archive, made twice under different umasks: the same bytes.
(umask 077 && "$cpack" --config "$work/build/CPackConfig.cmake" -B "$work/first" >/dev/null)
(umask 022 && "$cpack" --config "$work/build/CPackConfig.cmake" -B "$work/second" >/dev/null)
# shellcheck disable=SC2086 # the pattern names one file
set -- $work/first/*.tar.gz
{ [ "$#" -eq 1 ] && [ -f "$1" ]; } || fail "not one archive: $*"
archive=${1##*/}
name=${archive%.tar.gz}
case $name in
epochclock-*-linux-"$uname") ;;
*) fail "the archive for $uname is named $archive" ;;
esac
cmp -s "$1" "$work/second/$archive" || fail "two archives of one build differ"
owners=$(tar -tvzf "$1" | awk '{ print $2 }' | sort -u)
[ "$owners" = 0/0 ] || fail "the archive's files belong to $owners, not to root"
tar -xzf "$1" -C "$work"
contents=$(cd "$work/$name" && find . -type f | sort | tr '\n' ' ')
[ "$contents" = "./bin/epochclock ./share/doc/epochclock/GCC-exception-3.1 ./share/doc/epochclock/GPL-3 ./share/doc/epochclock/LGPL-2.1 ./share/doc/epochclock/LICENSE ./share/doc/epochclock/NOTICE ./share/man/man1/epochclock.1.gz " ] ||
	fail "the archive holds: $contents"
binary=$work/$name/bin/epochclock

# The NOTICE names the C library built in: that of Debian's package.
package=libc6-dev
[ "$arch" = amd64 ] || package=libc6-dev-$arch-cross
# shellcheck disable=SC2016 # a dpkg-query format, not the shell's
glibc=$(dpkg-query -W -f '${Version}' "$package" 2>/dev/null | sed 's/-.*//') || true
if [ -n "$glibc" ]; then
	grep -q "^- the GNU C Library $glibc\$" "$work/$name/share/doc/epochclock/NOTICE" ||
		fail "the NOTICE does not name glibc $glibc: $(cat "$work/$name/share/doc/epochclock/NOTICE")"
fi

# Its corresponding sources are the Debian sources of those versions of
# glibc and GCC (not a cross toolchain's own source, which holds neither).
notice=$work/$name/share/doc/epochclock/NOTICE
if grep -q 'Debian source packages' "$notice"; then
	glibc=$(sed -n 's/^- the GNU C Library \([0-9.]*\)$/\1/p' "$notice")
	gcc=$(sed -n 's/^- libstdc++ and libgcc of GCC \([0-9.]*\)$/\1/p' "$notice")
	grep -q "^- glibc $glibc-" "$notice" || fail "the NOTICE names no source of glibc $glibc: $(cat "$notice")"
	[ "$(grep -c "^- gcc-${gcc%%.*} $gcc-" "$notice")" -eq 2 ] ||
		fail "the NOTICE names no source of GCC $gcc for libstdc++ and libgcc: $(cat "$notice")"
fi

# Nothing to load: no interpreter and no shared library.
! readelf -l "$binary" | grep -q INTERP || fail "it asks for an interpreter: $(readelf -l "$binary" | grep -A1 INTERP)"
! readelf -d "$binary" | grep -q NEEDED || fail "it needs shared libraries: $(readelf -d "$binary" | grep NEEDED)"

# An empty root: nothing in it but the binary.
root=$work/root
mkdir "$root" "$work/empty"
cp "$binary" "$root/epochclock"
case $runner in
chroot)
	if [ "$(id -u)" -eq 0 ]; then
		set -- chroot "$root" /epochclock
	else
		set -- unshare -r chroot "$root" /epochclock
	fi
	first=$("$@" </dev/null 2>"$work/why" | head -c 1)
	[ -n "$first" ] || { echo "skipped: cannot enter an empty root here: $(cat "$work/why")"; exit 77; }
	;;
*) set -- "$runner" -strace -L "$work/empty" "$root/epochclock" ;;
esac

# Three whole frames or a minute, then stop it; the values must lie
# between the clock's readings before and after. The frames file is there
# before the clock starts: the background job may open it only after the
# first look, and a look at no file would end the wait at once and stop
# the job before its redirections, still holding ctest's output.
before=$(date +%s)
: >"$work/frames"
"$@" >"$work/frames" 2>"$work/trace" &
clock=$!
deadline=$(($(date +%s) + 60))
while [ "$(grep -a -c '^UNIX Timestamp: ' "$work/frames")" -lt 3 ] && [ "$(date +%s)" -lt "$deadline" ]; do
	sleep 0.1
done
# The writes the kernel counted (on this machine's own architecture), read
# while it is stopped, so that no frame is written in between.
kill -STOP "$clock"
writes=$(sed -n 's/^syscw: //p' "/proc/$clock/io" 2>/dev/null || true)
cp "$work/frames" "$work/shown"
kill -KILL "$clock"
wait "$clock" 2>/dev/null || true
after=$(date +%s)

values=$(grep -a '^UNIX Timestamp: ' "$work/shown" | cut -d ' ' -f 3)
frames=$(echo "$values" | grep -c .) || fail "no frame within a minute"
[ "$frames" -ge 3 ] || fail "only $frames frames within a minute"
for value in $values; do
	if [ "$value" -lt "$before" ] || [ "$value" -gt "$after" ]; then
		fail "it shows $value, outside $before to $after"
	fi
	"$oracle" "$value"
done >"$work/expected"
cmp -s "$work/expected" "$work/shown" || fail "the frames are not exact: $(od -c "$work/shown" | head -n 20)"

# One write per frame: counted by the kernel, or by the emulator's trace.
if [ "$runner" = chroot ]; then
	[ "$writes" = "$frames" ] || fail "$writes writes for $frames frames"
else
	size=$("$oracle" "$before" | wc -c)
	writes=$(grep -c ' write(1,' "$work/trace") || true
	whole=$(grep ' write(1,' "$work/trace" | grep -c " = $size\$") || true
	if [ "$writes" -lt "$frames" ] || [ "$whole" -ne "$writes" ]; then
		fail "$frames frames, in these writes: $(grep ' write(' "$work/trace")"
	fi
	# 32-bit targets read the clock with the 64-bit call, where it shows
	# (an emulator with a vDSO answers without a system call).
	if readelf -h "$binary" | grep -q 'Class: *ELF32' &&
		grep -E ' (time|clock_gettime)\(' "$work/trace"; then
		fail "it reads the clock with a 32-bit call"
	fi
fi

echo "static $arch: pass ($kind, $archive, $(wc -c <"$binary") bytes)"
