#!/bin/sh
# Facts that more than one file gives, checked against their homes:
#  - each CMake version the README names, read across line breaks, is the
#    one its place calls for: the oldest (cmake_minimum_required in
#    CMakeLists.txt), packaging's (cmake/package.cmake) or the presets'
#    (CMakePresets.json); the newest it names, as tried, is of the newest
#    CMake whose policies the build takes (the upper ends of
#    cmake_minimum_required and of cpack's cmake_policy); it names no other;
#  - the architectures: those of cmake/architectures, the cross presets,
#    the README's list of presets and of their compilers, its supported
#    systems for Debian 13 (and for Debian 12, riscv64 aside), and the
#    release notes' list are the same set, amd64 left out where a list
#    names the cross ones;
#  - the README's `uname -m` table names one archive for each CPU of
#    cmake/architectures, the one the build names for it.
# The version and release date have a test of their own (version_test.sh).
# Usage: facts_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"
cd "$source"

# A list of lines on one line, for a message.
flat() { printf '%s\n' "$1" | tr '\n' ' '; }

# same WHAT EXPECTED GOT: the two lists of lines are the same.
same() {
	[ "$2" = "$3" ] || fail "$1: $(flat "$3"), where it should be: $(flat "$2")"
}

# paragraph FILE START: the lines of FILE from the one that starts with
# START to the next empty one or list item, as one line.
paragraph() {
	awk -v start="$2" 'index($0, start) == 1 { on = 1; print; next }
		on && ($0 == "" || /^- /) { exit }
		on { print }' "$1" | tr '\n' ' '
}

# Words, one per line, sorted.
words() { tr -s ', ' '\n' | sed '/^$/d; /^and$/d' | sort; }

# The CMake versions.
oldest=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)\.\.\..*/\1/p' CMakeLists.txt)
newest=$(sed -n 's/^cmake_minimum_required(VERSION [0-9.]*\.\.\.\([0-9.]*\))$/\1/p' CMakeLists.txt)
packaging=$(sed -n 's/^if(CMAKE_VERSION VERSION_LESS \([0-9.]*\))$/\1/p' cmake/package.cmake)
presets=$(tr -d ' \n' <CMakePresets.json |
	sed -n 's/.*"cmakeMinimumRequired":{"major":\([0-9]*\),"minor":\([0-9]*\).*/\1.\2/p')
{ [ -n "$oldest" ] && [ -n "$newest" ] && [ -n "$packaging" ] && [ -n "$presets" ]; } ||
	fail "cannot read the CMake versions: '$oldest' '$newest' '$packaging' '$presets'"
for script in cmake/deb_package.cmake cmake/release_archive.cmake; do
	same "cpack's policies in $script" "$packaging...$newest" \
		"$(sed -n 's/^cmake_policy(VERSION \(.*\))$/\1/p' "$script")"
done

# Each place in the README that names a CMake version, and the version it
# calls for; the README is read as one line.
readme=$(tr -s ' \n' '  ' <README.md)
rest=$readme
while read -r version place; do
	named=$(printf '%s' "$readme" | grep -o "$place [0-9][0-9.]*[0-9]" | sed 's/.* //') ||
		fail "the README no longer says '$place'"
	same "the README's '$place'" "$version" "$(printf '%s\n' "$named" | sort -u)"
	rest=$(printf '%s' "$rest" | sed "s/$place [0-9][0-9.]*[0-9]//g")
done <<END
$oldest It needs CMake
$oldest (bullseye), CMake
$packaging Packaging needs CMake
$packaging packaging needs CMake
$presets for its tools and CMake
$presets # CMake
END
tried=$(printf '%s' "$rest" | grep -o 'CMake [0-9][0-9.]*[0-9]' | sed 's/.* //')
same "the newest CMake the README names as tried" "$newest" "$(printf '%s\n' "$tried" | cut -d . -f 1,2)"

# The architectures of the table, and the cross presets, one for each but
# amd64's.
all=$(awk '!/^#/ && NF { print $1 }' cmake/architectures | sort)
arches=$(printf '%s\n' "$all" | grep -vx amd64)
same "the cross presets" "$arches" \
	"$(grep -B 2 '"inherits": "cross"' CMakePresets.json | sed -n 's/.*"name": "\(.*\)".*/\1/p' | sort)"
# shellcheck disable=SC2016 # backquotes in a pattern
same "the README's presets" "$arches" \
	"$(paragraph README.md 'The presets ' | sed 's/, named after.*//' | grep -o '`[a-z0-9]*`' | tr -d '`' | sort)"
same "the README's cross compilers" \
	"$(awk '!/^#/ && NF && $1 != "amd64" { print "g++-" $3 }' cmake/architectures | sort)" \
	"$(paragraph README.md 'The presets ' | grep -o 'g++-[a-z0-9_]*-linux-gnu[a-z]*' | sort)"
same "the release notes' architectures" "$all" \
	"$(paragraph CHANGELOG.md '- Builds Debian packages for' | sed 's/.* for //; s/\. *$//' | words)"
# Debian 12 had no riscv64 release: the README names it for Debian 13 alone.
same "the README's supported architectures of Debian 12" "$(printf '%s\n' "$all" | grep -vx riscv64)" \
	"$(grep "^| Debian 12[ |]" README.md | cut -d '|' -f 3 | words | sort -u)"
same "the README's supported architectures of Debian 13" "$all" \
	"$(grep "^| Debian 13[ |]" README.md | cut -d '|' -f 3 | words | sort -u)"

# The README's archives, one for each CPU the build names.
version=$(tools/version)
machines=$("$cmake" -P cmake/elf_machine.cmake 2>&1) || fail "elf_machine.cmake: $machines"
machines=$(printf '%s\n' "$machines" | cut -d ' ' -f 2 | sort)
rows=$(grep "^| \`[a-z0-9_]*\`.* | \`epochclock-" README.md) || fail "no uname -m table in the README"
same "the README's archives" "$(printf '%s\n' "$machines" | sed "s/.*/epochclock-$version-linux-&.tar.gz/")" \
	"$(printf '%s\n' "$rows" | cut -d '|' -f 3 | tr -d ' `' | sort)"
printf '%s\n' "$rows" | while read -r row; do
	machine=$(printf '%s\n' "$row" | sed 's/.*-linux-\(.*\)\.tar\.gz.*/\1/')
	case $(printf '%s\n' "$row" | cut -d '|' -f 2) in
	*"\`$machine\`"*) ;;
	*) fail "the README's row for the $machine archive does not name $machine: $row" ;;
	esac
done
echo "facts: pass"
