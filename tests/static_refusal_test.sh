#!/bin/sh
# A static build that cannot be made stops the configure, saying why: with
# a sanitizer, and with a compiler that has no static C++ library (a g++
# whose static links fail as they do without libstdc++.a), and that once
# the library is there, configuring again succeeds.
# Usage: static_refusal_test.sh SOURCE_DIR GXX
set -eu

source=$1
gxx=$2
. "$(dirname "$0")/harness.sh"

# refused NAME TEXT CMAKE_ARGUMENT...: the configure fails, and says TEXT.
refused() {
	name=$1
	text=$2
	shift 2
	if "$cmake" -S "$source" -B "$work/$name" -DBUILD_TESTING=OFF -DEPOCHCLOCK_STATIC=ON "$@" \
		>"$work/$name.log" 2>&1; then
		fail "$name: configured"
	fi
	tr -s ' \n' '  ' <"$work/$name.log" | grep -q -- "$text" ||
		fail "$name: fails without saying '$text': $(tail -n 15 "$work/$name.log")"
}

refused sanitizer "cannot be built with a sanitizer" "-DCMAKE_CXX_FLAGS=-fsanitize=address"

major=$("$gxx" -dumpversion | cut -d . -f 1)
cat >"$work/g++" <<-END
	#!/bin/sh
	[ ! -e "$work/installed" ] || exec "$gxx" "\$@"
	for argument; do
		case \$argument in
		-static | -static-pie) echo "ld: cannot find -lstdc++" >&2; exit 1 ;;
		-print-file-name=libstdc++.a) echo libstdc++.a; exit 0 ;;
		esac
	done
	exec "$gxx" "\$@"
END
chmod +x "$work/g++"
refused no-libstdcxx "libstdc++.a (Debian: libstdc++-$major-dev" "-DCMAKE_CXX_COMPILER=$work/g++"
! grep -q 'libc\.a' "$work/no-libstdcxx.log" || fail "it names libc.a, which is there"

# Once the library is there, configuring the same directory again works.
touch "$work/installed"
"$cmake" -S "$source" -B "$work/no-libstdcxx" >"$work/again.log" 2>&1 ||
	fail "configured again once libstdc++.a is there, it still fails: $(tail -n 15 "$work/again.log")"
grep -q 'Linking epochclock static' "$work/again.log" ||
	fail "configured again, it does not link static: $(tail -n 15 "$work/again.log")"
echo "static refusals: pass"
