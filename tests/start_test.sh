#!/bin/sh
# tools/start when CMake is missing, on a PATH of stand-ins that record what
# they are asked: where apt-get exists it installs cmake, and only cmake, as
# root directly and as a user through sudo; a user without sudo is told the
# command to run as root; where apt-get does not exist it names CMake and
# stops, having run no package manager. Every case ends non-zero here, as
# the stand-in apt-get installs nothing.
# Usage: start_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

# A PATH with the shell's tools, a C++ compiler and make, but no cmake.
bin=$work/bin
mkdir "$bin"
for tool in sh dirname sed grep cat env; do
	ln -s "$(command -v "$tool")" "$bin/$tool"
done
stand_in() {
	printf '#!/bin/sh\n%s\n' "$2" >"$bin/$1"
	chmod +x "$bin/$1"
}
stand_in c++ 'exit 0'
stand_in make 'exit 0'
# shellcheck disable=SC2016 # expanded by the stand-in
stand_in id 'echo "$FAKE_UID"'
calls=$work/calls
with_apt() {
	stand_in apt-get "echo \"apt-get \$*\" >>'$calls'; [ \"\$1\" = update ]"
}
with_sudo() {
	stand_in sudo "echo \"sudo \$1\" >>'$calls'; exec \"\$@\""
}

# check NAME UID SETUP EXPECTED_CALLS EXPECTED_MESSAGE: SETUP (shell code) adds
# the stand-ins of the case; the calls are printf formats.
check() {
	rm -f "$bin/apt-get" "$bin/sudo" "$calls"
	touch "$calls"
	eval "$3"
	if env -i PATH="$bin" FAKE_UID="$2" "$source/tools/start" >"$work/out" 2>&1; then
		fail "$1: tools/start succeeded without cmake"
	fi
	# shellcheck disable=SC2059 # the expected calls are formats
	[ "$(cat "$calls")" = "$(printf "$4")" ] ||
		fail "$1: ran [$(cat "$calls")], expected [$(printf "$4")]"
	grep -q "$5" "$work/out" || fail "$1: no '$5' in: $(cat "$work/out")"
}

install='apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=1800 cmake'
check "without apt" 1000 : '' 'building needs CMake;'
grep -q '(CMake [0-9][0-9.]* or later)' "$work/out" || fail "without apt: it names no CMake version: $(cat "$work/out")"
check "root with apt" 0 with_apt "apt-get update -qq\n$install" 'Installing: cmake$'
check "user with sudo" 1000 "with_apt; with_sudo" \
	"sudo apt-get\napt-get update -qq\nsudo env\n$install" 'Installing: cmake$'
check "user without sudo" 1000 with_apt '' 'as root run: apt-get install cmake'
echo "start: pass"
