#!/bin/sh
# The _FORTIFY_SOURCE level of the clock in -Werror Release builds, under
# a GCC made by specs files to set a level of its own when optimising, as
# Ubuntu's, Alpine's and Gentoo's do, or none: the project's level is 2 or
# 3 and never below the compiler's, draws no "redefined" warning, yields
# to the caller's, and is not set with the project's hardening off.
# Usage: fortify_test.sh SOURCE_DIR CXX
set -eu

source=$1
cxx=$2
. "$(dirname "$0")/harness.sh"

# specs NAME DRIVER-FLAGS: a specs file that adds the flags whenever
# optimising, unless the command line undefines the level itself.
specs() {
	printf '*cpp_unique_options:\n+ %%{O1|O2|O3|Os|Ofast:%%{!U_FORTIFY_SOURCE:%s}}\n' "$2" >"$work/$1.specs"
	echo "-specs=$work/$1.specs"
}
sets_none=$(specs none -U_FORTIFY_SOURCE)
sets_2=$(specs sets-2 '-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2')
sets_3=$(specs sets-3 '-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3')

# The level the compiler defines by itself at -O2 with FLAGS, or "none".
own_level() {
	echo 'int main() {}' >"$work/probe.cpp"
	# shellcheck disable=SC2086 # a word list
	defined=$("$cxx" $1 -O2 -dM -E "$work/probe.cpp" | sed -n 's/^#define _FORTIFY_SOURCE //p')
	echo "${defined:-none}"
}
for flags in "$sets_none:none" "$sets_2:2" "$sets_3:3"; do
	[ "$(own_level "${flags%:*}")" = "${flags##*:}" ] ||
		fail "${flags%:*} does not make $cxx set level ${flags##*:}"
done

# level NAME CXXFLAGS [CMAKE ARGUMENT...]: the level main.cpp is compiled
# at in a Release build configured so, or "none".
level() {
	name=$1 flags=$2
	shift 2
	build=$work/$name
	"$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags -Werror" \
		-DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$build.log" 2>&1 ||
		fail "$name: configure: $(tail -n 20 "$build.log")"
	"$cmake" --build "$build" --target epochclock --verbose >>"$build.log" 2>&1 ||
		fail "$name: build: $(tail -n 20 "$build.log")"
	! grep -i 'redefined' "$build.log" >&2 || fail "$name: _FORTIFY_SOURCE redefined"
	# The compiler's command for main.cpp, asked for its macros instead.
	command=$(grep '"command":.*src/main\.cpp' "$build/compile_commands.json" |
		sed 's/^ *"command": "//; s/",$//; s/ -o [^ ]*//; s/ -c [^ ]*//')
	defined=$(cd "$build" && eval "$command -dM -E $source/src/main.cpp" |
		sed -n 's/^#define _FORTIFY_SOURCE //p')
	echo "${defined:-none}"
}

# The higher of two levels, "none" the lowest.
higher() {
	a=${1#none} b=${2#none}
	if [ "${a:-0}" -ge "${b:-0}" ]; then echo "$1"; else echo "$2"; fi
}

project=$(level no-own-level "$sets_none")
case $project in
2 | 3) ;;
*) fail "under a compiler that sets no level the build is at $project" ;;
esac
own=$(own_level "")

# NAME|CXXFLAGS|CMAKE ARGUMENT|EXPECTED LEVEL
while IFS='|' read -r name flags argument expected; do
	[ -n "$name" ] || continue
	# shellcheck disable=SC2086 # no argument, or one
	got=$(level "$name" "$flags" $argument)
	[ "$got" = "$expected" ] || fail "$name: the build is at level $got, not $expected"
done <<CASES
this-compiler|||$(higher "$own" "$project")
sets-2|$sets_2||$(higher 2 "$project")
sets-3|$sets_3||3
callers-own|$sets_3 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=1||1
off-no-own-level|$sets_none|-DEPOCHCLOCK_HARDENING=OFF|none
off-sets-3|$sets_3|-DEPOCHCLOCK_HARDENING=OFF|3
CASES
echo "fortify: pass (level $project where the compiler sets none, $own set by $cxx itself)"
