#!/bin/sh
# The Debian package as the README builds it, from two clones of the same
# commit in different directories, at different times and under different
# umasks: the two must be the same bytes, clean to lintian and hardened,
# and its binary what cmake/expected-binaries.txt says of its CPU. Its
# Depends, which dpkg-shlibdeps worked out, is also what the rule for
# cross-built packages (cmake/deb_depends.cmake) gives for its binary.
# Usage: package_reproducible_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"

# The README's package command in a fresh clone at $1, under umask $2.
package_in() {
	git clone -q "$source" "$1"
	(
		cd "$1"
		umask "$2"
		unset SOURCE_DATE_EPOCH
		{ "$cmake" -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
			"$cmake" --build build/deb &&
			"$cpack" --config build/deb/CPackConfig.cmake -B build/package; } >"$1.log" 2>&1
	) || fail "packaging in $1 failed: $(tail -n 20 "$1.log")"
	set -- "$1"/build/package/epochclock_*.deb
	[ -f "$1" ] || fail "no package in $1"
	echo "$1"
}

first=$(package_in "$work/one" 022)
sleep 2
second=$(package_in "$work/elsewhere/two" 077)
cmp -s "$first" "$second" || fail "two builds differ: $(sha256sum "$first" "$second")"

# As root lintian says so on its error stream; only its findings matter.
findings=$(lintian --fail-on error,warning "$first" 2>/dev/null) ||
	fail "lintian: $findings"
printf '%s\n' "$findings" | grep -q '^[EW]:' && fail "lintian: $findings"

dpkg-deb -x "$first" "$work/root"
# A machine of a CPU we do not build for has no line to check against.
native=$(dpkg --print-architecture)
if architectures deb | grep -qx "$native"; then
	why=$(expected_binary "$work/root/usr/bin/epochclock" "$native") || fail "$why"
fi
hardening-check "$work/root/usr/bin/epochclock" >"$work/hardening" || true
for line in 'Position Independent Executable: yes' 'Read-only relocations: yes' \
	'Immediate binding: yes'; do
	grep -q "$line" "$work/hardening" || fail "hardening-check: $(cat "$work/hardening")"
done

# dpkg-shlibdeps, which reads the libraries' symbols files symbol by
# symbol, is the oracle for the cross packages' rule, which reads them tag
# by tag.
cat >"$work/depends.cmake" <<END
include("$source/cmake/deb_depends.cmake")
deb_depends("$work/root/usr/bin/epochclock" $(dpkg --print-architecture) readelf depends)
message("\${depends}")
END
worked_out=$("$cmake" -P "$work/depends.cmake" 2>&1) || fail "deb_depends: $worked_out"
[ "$worked_out" = "$(dpkg-deb -f "$first" Depends)" ] ||
	fail "dpkg-shlibdeps gives '$(dpkg-deb -f "$first" Depends)', the cross rule '$worked_out'"

# Their presence is the package test's; here, what they say.
grep -q '^License: Expat' "$work/root/usr/share/doc/epochclock/copyright" || fail "copyright has no licence"
zcat "$work/root/usr/share/doc/epochclock/changelog.gz" | head -n 1 |
	grep -q "^epochclock ($(dpkg-deb -f "$first" Version)) " ||
	fail "the changelog does not start with this version"

echo "package reproducible: pass ($(sha256sum <"$first" | cut -c 1-16)...)"
