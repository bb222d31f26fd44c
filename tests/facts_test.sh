#!/bin/sh
# Facts that more than one file must give, checked against their homes:
#  - each CMake version the docs name is one the build asks for: the
#    oldest in CMakeLists.txt, packaging's in cmake/package.cmake, the
#    presets' in CMakePresets.json;
#  - the architectures besides amd64 are those of the cross presets, in
#    the toolchain files, the cross tests, the cross compilers tools/check
#    installs, the README and the release notes;
#  - the test package describes the clock as cmake/package.cmake does.
# The version and release date have a test of their own (version_test.sh).
# Usage: facts_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"
cd "$source"

# A list of lines on one line, for a message.
flat() { printf '%s\n' "$1" | tr '\n' ' '; }

# paragraph FILE START: the lines of FILE from the one that starts with
# START to the next empty one or list item, as one line.
paragraph() {
	awk -v start="$2" 'index($0, start) == 1 { on = 1; print; next }
		on && ($0 == "" || /^- /) { exit }
		on { print }' "$1" | tr '\n' ' '
}

oldest=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)\.\.\..*/\1/p' CMakeLists.txt)
packaging=$(sed -n 's/^if(CMAKE_VERSION VERSION_LESS \([0-9.]*\))$/\1/p' cmake/package.cmake)
presets=$(tr -d ' \n' <CMakePresets.json |
	sed -n 's/.*"cmakeMinimumRequired":{"major":\([0-9]*\),"minor":\([0-9]*\).*/\1.\2/p')
{ [ -n "$oldest" ] && [ -n "$packaging" ] && [ -n "$presets" ]; } ||
	fail "cannot read the CMake versions: '$oldest' '$packaging' '$presets'"
for doc in README.md HACKING.md; do
	grep -o 'CMake 3\.[0-9]*' "$doc" | cut -d ' ' -f 2 | sort -u | while read -r named; do
		case $named in
		"$oldest" | "$packaging" | "$presets") ;;
		*) fail "$doc names CMake $named; the build asks for $oldest, $packaging and $presets" ;;
		esac
	done
done

# The cross presets, each named after its toolchain file.
arches=$(sed -n 's|.*"toolchainFile": ".*/toolchains/\(.*\)\.cmake".*|\1|p' CMakePresets.json | sort)
[ -n "$arches" ] || fail "no cross presets"
files=$(find cmake/toolchains -name '*.cmake' ! -name debian-cross.cmake | sed 's|.*/||; s/\.cmake$//' | sort)
[ "$files" = "$arches" ] || fail "toolchain files: $(flat "$files"), presets: $(flat "$arches")"
tested=$(grep -o '"[a-z0-9]* [a-z0-9_]*-linux-gnu[a-z]* qemu-[a-z0-9]* [a-z0-9_]*"' tests/CMakeLists.txt |
	cut -d ' ' -f 1 | tr -d '"' | sort)
[ "$tested" = "$arches" ] || fail "cross tests: $(flat "$tested"), presets: $(flat "$arches")"
triplets=$(grep -o '"[a-z0-9]* [a-z0-9_]*-linux-gnu[a-z]* ' tests/CMakeLists.txt | cut -d ' ' -f 2 |
	sed 's/^/g++-/' | sort)
installed=$(grep -o 'g++-[a-z0-9_]*-linux-gnu[a-z]*' tools/check | sort)
[ "$installed" = "$triplets" ] || fail "tools/check installs $(flat "$installed"), the cross tests need $(flat "$triplets")"
readme=$(paragraph README.md 'The presets ')
notes=$(paragraph CHANGELOG.md '- Builds Debian packages for')
for arch in $arches; do
	case $readme in *"\`$arch\`"*) ;; *) fail "README.md's list of presets leaves out $arch" ;; esac
	case $notes in *" $arch"[,\ .]*) ;; *) fail "CHANGELOG.md's architectures leave out $arch" ;; esac
done

# The description, summary and long text, as the package gets it.
summary=$(sed -n 's/^set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "\(.*\)")$/\1/p' cmake/package.cmake)
long=$(sed -n '/^    CONCAT CPACK_PACKAGE_DESCRIPTION$/,/)$/p' cmake/package.cmake |
	sed -n 's/^ *"\(.*\)"\(\\n\)\{0,1\})\{0,1\}$/\1/p' | sed 's/\\n$//')
control=$(sed -n '/^Description: /,$p' tests/debian/control)
[ "$control" = "$(printf 'Description: %s\n%s' "$summary" "$(echo "$long" | sed 's/^/ /')")" ] ||
	fail "tests/debian/control describes it as: $control; cmake/package.cmake: $summary / $long"
echo "facts: pass"
