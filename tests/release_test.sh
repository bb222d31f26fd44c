#!/bin/sh
# tools/release from two clones of the commit, in different directories:
# one under umask 022, the other with --sign and in a hostile environment
# (umask 077, compiler and linker flags, another compiler and generator, a
# SOURCE_DATE_EPOCH, a French locale, another time zone, and a PATH whose
# cmake fails): the same SHA256SUMS, which sha256sum -c accepts in each,
# and a signature that OpenSSH verifies and that a changed SHA256SUMS
# fails. Then its refusals, each leaving build/release/ as it was: a tree
# with changes (listed), a missing cross compiler (named with its Debian
# package), a version without release notes, a version the man page does
# not give, and a build that fails after others have been made, whose logs
# are kept where it says. Where tools/release says releases are not made
# (exit 77), the test skips, saying why.
# Usage: release_test.sh SOURCE_DIR CPUS   (CPUS: how many the build names)
set -eu

source=$1
cpus=$2
context=release
. "$(dirname "$0")/harness.sh"

# release_in DIR COMMAND...: a clone of the commit at DIR, released there
# by COMMAND.
release_in() {
	dir=$1
	shift
	git clone -q "$source" "$dir"
	status=0
	(cd "$dir" && "$@") >"$dir.log" 2>&1 || status=$?
	if [ "$status" -eq 77 ]; then
		echo "skipped: $(tail -n 1 "$dir.log")"
		exit 77
	fi
	[ "$status" -eq 0 ] || fail "tools/release in $dir: $(tail -n 30 "$dir.log")"
	(cd "$dir/build/release" && sha256sum -c --quiet SHA256SUMS) || fail "sha256sum -c in $dir"
}

# A hostile environment: all that tools/release must not let in.
mkdir "$work/hostile"
printf '#!/bin/sh\necho "a cmake that is not the one" >&2\nexit 1\n' >"$work/hostile/cmake"
chmod +x "$work/hostile/cmake"
hostile() {
	umask 077
	env PATH="$work/hostile:$PATH" CXXFLAGS='-O0 -fno-stack-protector' LDFLAGS=-Wl,-z,lazy CXX=clang++ \
		CMAKE_GENERATOR='Unix Makefiles' SOURCE_DATE_EPOCH=1 LANGUAGE=fr LC_ALL=C.UTF-8 \
		TZ=Pacific/Kiritimati "$@"
}
ssh-keygen -q -t ed25519 -N '' -C releases@epochclock -f "$work/key"

one=$work/one
two=$work/elsewhere/two
release_in "$one" sh -c 'umask 022 && tools/release'
release_in "$two" hostile tools/release --sign "$work/key"
cmp -s "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS" ||
	fail "two releases differ: $(diff "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS")"
# An archive and a package for each CPU, the tarball, the notes and the
# toolchain record.
[ "$(wc -l <"$one/build/release/SHA256SUMS")" -eq $((2 * cpus + 3)) ] ||
	fail "SHA256SUMS lists, for $cpus CPUs: $(cat "$one/build/release/SHA256SUMS")"
unreadable=$(find "$two/build/release/" -type f ! -perm -444)
[ -z "$unreadable" ] || fail "not readable by all: $unreadable"

# The signature, as a downloader checks it.
echo "releases@epochclock $(cat "$work/key.pub")" >"$work/allowed_signers"
verify() {
	ssh-keygen -Y verify -f "$work/allowed_signers" -I releases@epochclock -n file \
		-s "$two/build/release/SHA256SUMS.sig" <"$1" >"$work/verify.log" 2>&1
}
verify "$two/build/release/SHA256SUMS" || fail "the signature does not verify: $(cat "$work/verify.log")"
{ cat "$two/build/release/SHA256SUMS" && echo changed; } >"$work/changed"
! verify "$work/changed" || fail "a changed SHA256SUMS verifies"

# refused NAME TEXT: tools/release in the first clone fails, says TEXT, and
# leaves build/release/ as it was.
refused() {
	(cd "$one" && tools/release) >"$work/$1.log" 2>&1 && fail "$1: released"
	grep -q -- "$2" "$work/$1.log" || fail "$1: fails without saying '$2': $(tail -n 10 "$work/$1.log")"
	if ! (cd "$one/build/release" && sha256sum -c --quiet SHA256SUMS) >/dev/null 2>&1 ||
		! cmp -s "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS"; then
		fail "$1: build/release/ changed"
	fi
}
# commit MESSAGE: commits what the first clone changed, as a release is of
# a commit; undo goes back one.
commit() { git -C "$one" -c user.name=test -c user.email=test@example.invalid commit -q -am "$1"; }
undo() { git -C "$one" reset -q --hard HEAD~1; }

echo new >"$one/new-file"
echo changed >>"$one/README.md"
refused changed-tree 'new-file'
grep -q 'README.md' "$work/changed-tree.log" || fail "the refusal does not list README.md"
(cd "$one" && git checkout -q README.md && rm new-file)

# The last CPU's triplet (the third field) made one no compiler has.
sed -i '$ s/^\([^ ]*  *[^ ]*  *\)/\1nowhere-/' "$one/cmake/architectures.txt"
commit 'a cross compiler that is not there'
refused no-compiler 'apt-get install g++-nowhere-'
undo

sed -i 's/^    VERSION .*/    VERSION 99.0.0/' "$one/CMakeLists.txt"
commit 'a version without notes'
refused no-release-notes "newest release is .*, not 99.0.0"
sed -i '0,/^## /s/^## .*/## 99.0.0 (2026-12-17)\n\n- Nothing yet.\n\n&/' "$one/CHANGELOG.md"
commit 'notes, but the old version elsewhere'
refused version-elsewhere "the man page's title line is .*, not of 99.0.0"
undo
undo

# The cross builds come after amd64's: a flag the cross compilers do not
# know makes the first of them fail once those are made.
echo 'string(APPEND CMAKE_CXX_FLAGS_INIT " -fno-such-flag")' >>"$one/cmake/toolchains/debian-cross.cmake"
commit 'a cross build that fails'
refused failing-build 'the [a-z0-9]* build failed'
failed=$(sed -n 's/^release: the \([a-z0-9]*\) build failed.*/\1/p' "$work/failing-build.log")
kept=$(sed -n 's/^release: the logs are kept in //p' "$work/failing-build.log")
{ [ -f "$kept/amd64.log" ] && [ -f "$kept/$failed.log" ]; } ||
	fail "the failing release kept no logs: $(tail -n 5 "$work/failing-build.log")"
undo
echo "release: pass ($(wc -l <"$one/build/release/SHA256SUMS") files)"
