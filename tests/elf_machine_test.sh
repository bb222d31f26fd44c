#!/bin/sh
# What cmake/elf_machine.cmake names a binary for, from crafted ELF
# headers. Each CPU of the cases below that we build for is named by its
# deb and uname names. A machine we build for, but with another class, byte
# order or float ABI, is refused, naming what was read; a machine we do not
# build for is refused as none of ours. Every configure refuses a CPU table
# that names a deb or uname twice. Each CPU has one line of binary
# expectations.
# Usage: elf_machine_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

# header FILE CLASS DATA MACHINE FLAGS: the first 52 bytes of an ELF
# executable (the rest of a 64-bit header is not read): class 1 or 2, data
# 1 (LE) or 2 (BE), the 16-bit machine and 32-bit flags in that order.
header() {
	file=$1 class=$2 data=$3 machine=$4 flags=$5
	if [ "$data" = 1 ]; then
		m=$(printf '\\%03o\\%03o' $((machine & 255)) $((machine >> 8)))
		f=$(printf '\\%03o\\%03o\\%03o\\%03o' $((flags & 255)) $((flags >> 8 & 255)) \
			$((flags >> 16 & 255)) $((flags >> 24)))
	else
		m=$(printf '\\%03o\\%03o' $((machine >> 8)) $((machine & 255)))
		f=$(printf '\\%03o\\%03o\\%03o\\%03o' $((flags >> 24)) $((flags >> 16 & 255)) \
			$((flags >> 8 & 255)) $((flags & 255)))
	fi
	# Flags sit at byte 36 in a 32-bit header, 48 in a 64-bit one.
	pad=$(printf '%*s' $((class == 1 ? 12 : 24)) '' | sed 's/ /\\000/g')
	tail=$(printf '%*s' $((class == 1 ? 12 : 0)) '' | sed 's/ /\\000/g')
	# shellcheck disable=SC2059 # the escapes are made above
	printf "\\177ELF\\$(printf '%03o' "$class")\\$(printf '%03o' "$data")\\001\\000\\000\\000\\000\\000\\000\\000\\000\\000\\002\\000$m\\001\\000\\000\\000$pad$f$tail" >"$file"
	[ "$(wc -c <"$file")" -ge 52 ] || fail "header $*: $(wc -c <"$file") bytes"
}

# The CPUs we build for, as elf_machine.cmake lists them: "DEB UNAME".
built=$("$cmake" -P "$source/cmake/elf_machine.cmake" 2>&1) || fail "elf_machine.cmake: $built"

# builds DEB...: we build for one of these CPUs.
builds() {
	for deb; do
		! printf '%s\n' "$built" | grep -q "^$deb " || return 0
	done
	return 1
}

# check NAME CLASS DATA MACHINE FLAGS EXPECTED [DEB...]: EXPECTED is what
# elf_machine.cmake prints, or "error: WORDS" for a refusal saying WORDS.
# DEB... are the CPUs of the table with that machine number (for a name,
# the others): without its own, a name's machine is refused as one we
# build for otherwise, and without any, as none we build for.
check() {
	name=$1 class=$2 data=$3 machine=$4 flags=$5 expected=$6
	shift 6
	case $expected in
	"error: "*) [ $# -eq 0 ] || builds "$@" || expected="error: none of the CPUs we build for" ;;
	*)
		if ! builds "${expected%% *}"; then
			expected="error: none of the CPUs we build for"
			[ $# -eq 0 ] || ! builds "$@" || expected="error: we build for that machine"
		fi
		;;
	esac
	header "$work/$name" "$class" "$data" "$machine" "$flags"
	if said=$("$cmake" -DBINARY="$work/$name" -P "$source/cmake/elf_machine.cmake" 2>&1); then
		[ "$said" = "$expected" ] || fail "$name: named '$said', not '$expected'"
	else
		said=$(echo "$said" | tr -s ' \n' '  ')
		case $expected in
		"error: "*) case $said in *"${expected#error: }"*) ;; *) fail "$name: refused with: $said" ;; esac ;;
		*) fail "$name: refused with: $said" ;;
		esac
	fi
}

# The cases' machine numbers and flags are the ELF format's own, as file(1)
# names them, not read from cmake/architectures.txt.
check x86-64 2 1 62 0 "amd64 x86_64"
check aarch64 2 1 183 0 "arm64 aarch64"
check armhf 1 1 40 $((0x5000400)) "armhf armv7l" armel
check armel 1 1 40 $((0x5000200)) "armel armv5tel" armhf
check i386 1 1 3 0 "i386 i686"
check s390x 2 2 22 0 "s390x s390x"
check x32 1 1 62 0 "error: ELF machine 62 (32 bits, LE, float ABI -): we build for that machine" amd64
check aarch64-be 2 2 183 0 "error: ELF machine 183 (64 bits, BE, float ABI -): we build for that machine" arm64
check arm-no-float-abi 1 1 40 $((0x5000000)) "error: ELF machine 40 (32 bits, LE, float ABI -): we build for that machine" \
	armhf armel
check sparc64 2 2 43 0 "error: ELF machine 43 (64 bits, BE, float ABI -), none of the CPUs we build for"

# twice FIELD ROW: a configure with ROW added to the table is refused for
# naming FIELD twice (two CPUs' files would have one name), before it
# looks for a compiler.
twice() {
	field=$1 row=$2
	rm -rf "$work/twice" && mkdir -p "$work/twice/cmake"
	cp "$source/CMakeLists.txt" "$work/twice/"
	cp "$source"/cmake/*.cmake "$work/twice/cmake/"
	{ cat "$source/cmake/architectures.txt" && echo "$row"; } >"$work/twice/cmake/architectures.txt"
	! said=$("$cmake" -S "$work/twice" -B "$work/twice/build" 2>&1) || fail "a table with '$row' was taken"
	case $(echo "$said" | tr -s ' \n' '  ') in
	*"compiler identification"*) fail "with '$row', a compiler was looked for: $said" ;;
	*"names $field "*" twice"*) ;;
	*) fail "a table with '$row' was refused with: $said" ;;
	esac
}
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"
last=$(architectures | tail -n 1)
twice uname "$(echo "$last" | awk '{ $1 = "twin"; print }')"
twice deb "$(echo "$last" | awk '{ $2 = "twin"; print }')"

# Each CPU has one line of cmake/expected-binaries.txt, which its tests
# check its binary against, and each line is of a CPU.
lines=$(grep -v -e '^#' -e '^[[:space:]]*$' "$source/cmake/expected-binaries.txt" | cut -d '|' -f 1 |
	tr -d ' \t' | sort)
[ "$lines" = "$(architectures deb | sort)" ] ||
	fail "cmake/expected-binaries.txt has lines for: $(printf '%s\n' "$lines" | tr '\n' ' ')," \
		"where cmake/architectures.txt names: $(architectures deb | tr '\n' ' ')"
echo "elf_machine: pass"
