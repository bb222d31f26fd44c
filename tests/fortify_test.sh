#!/bin/sh
# The _FORTIFY_SOURCE level the clock is compiled at, in release builds with
# -Werror: the project's level where nothing else chooses one; level 3, with
# no "redefined" warning, under a compiler that sets 3 by itself when
# optimising (as Ubuntu's, Alpine's and Gentoo's GCC do; a specs file makes
# this GCC do the same); the caller's own level when their flags give one;
# the compiler's alone with the project's hardening off.
# Usage: fortify_test.sh SOURCE_DIR CXX
set -eu

source=$1
cxx=$2
. "$(dirname "$0")/harness.sh"

# Defines _FORTIFY_SOURCE=3 whenever optimising, unless the command line
# undefines it: a -D of another level without -U is a redefinition.
specs=$work/ubuntu-like.specs
cat >"$specs" <<'SPECS'
*cpp_unique_options:
+ %{O1|O2|O3|Os|Ofast:%{!U_FORTIFY_SOURCE:-D_FORTIFY_SOURCE=3}}
SPECS
echo 'int main() {}' >"$work/probe.cpp"
"$cxx" -specs="$specs" -O2 -dM -E "$work/probe.cpp" | grep -qx '#define _FORTIFY_SOURCE 3' ||
	fail "the specs file does not make $cxx define _FORTIFY_SOURCE=3"

# level NAME CXXFLAGS [CMAKE ARGUMENT...]: the level main.cpp is compiled
# at in a release build configured so, or "none".
level() {
	name=$1 flags=$2
	shift 2
	build=$work/$name
	cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags -Werror" \
		-DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@" >"$build.log" 2>&1 ||
		fail "$name: configure: $(tail -n 20 "$build.log")"
	cmake --build "$build" --target epochclock -- VERBOSE=1 >>"$build.log" 2>&1 ||
		fail "$name: build: $(tail -n 20 "$build.log")"
	! grep -i 'redefined' "$build.log" >&2 || fail "$name: _FORTIFY_SOURCE redefined"
	# The compiler's command for main.cpp, asked for its macros instead.
	command=$(grep '"command":.*src/main\.cpp' "$build/compile_commands.json" |
		sed 's/^ *"command": "//; s/",$//; s/ -o [^ ]*//; s/ -c [^ ]*//')
	defined=$(cd "$build" && eval "$command -dM -E $source/src/main.cpp" |
		sed -n 's/^#define _FORTIFY_SOURCE //p')
	echo "${defined:-none}"
}

project=$(level plain "")
case $project in
2 | 3) ;;
*) fail "a plain release build is at level $project" ;;
esac
[ "$(level ubuntu-like "-specs=$specs")" = 3 ] ||
	fail "under a compiler that sets level 3 the build is not at 3"
[ "$(level caller "-specs=$specs -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=1")" = 1 ] ||
	fail "the caller's level 1 was not kept"
[ "$(level off "" -DEPOCHCLOCK_HARDENING=OFF)" = none ] ||
	fail "with the hardening off the project still sets a level"
echo "fortify: pass (level $project where the project chooses)"
