#!/bin/sh
# tools/release from two clones of the commit, in different directories and
# under umasks 022 and 077: the same SHA256SUMS, which sha256sum -c accepts
# in each. Then its refusals, each leaving build/release/ as it was: a tree
# with changes (listed), a missing cross compiler (a stand-in that fails as
# a missing one does, named with its Debian package), and a version without
# release notes.
# Usage: release_test.sh SOURCE_DIR
set -eu

source=$1
context=release
. "$(dirname "$0")/harness.sh"

# release_in DIR UMASK: a clone of the commit at DIR, released there.
release_in() {
	git clone -q "$source" "$1"
	(cd "$1" && umask "$2" && unset SOURCE_DATE_EPOCH && tools/release) >"$1.log" 2>&1 ||
		fail "tools/release in $1: $(tail -n 30 "$1.log")"
	(cd "$1/build/release" && sha256sum -c --quiet SHA256SUMS) || fail "sha256sum -c in $1"
}
release_in "$work/one" 022
release_in "$work/elsewhere/two" 077
cmp -s "$work/one/build/release/SHA256SUMS" "$work/elsewhere/two/build/release/SHA256SUMS" ||
	fail "two releases differ: $(diff "$work/one/build/release/SHA256SUMS" "$work/elsewhere/two/build/release/SHA256SUMS")"
[ "$(wc -l <"$work/one/build/release/SHA256SUMS")" -eq 17 ] ||
	fail "SHA256SUMS lists: $(cat "$work/one/build/release/SHA256SUMS")"

# refused NAME TEXT: tools/release in the first clone fails, says TEXT, and
# leaves build/release/ as it was.
refused() {
	(cd "$work/one" && tools/release) >"$work/$1.log" 2>&1 && fail "$1: released"
	grep -q -- "$2" "$work/$1.log" || fail "$1: fails without saying '$2': $(tail -n 10 "$work/$1.log")"
	if ! (cd "$work/one/build/release" && sha256sum -c --quiet SHA256SUMS) >/dev/null 2>&1 ||
		! cmp -s "$work/one/build/release/SHA256SUMS" "$work/elsewhere/two/build/release/SHA256SUMS"; then
		fail "$1: build/release/ changed"
	fi
}

echo new >"$work/one/new-file"
echo changed >>"$work/one/README.md"
refused changed-tree 'new-file'
grep -q 'README.md' "$work/changed-tree.log" || fail "the refusal does not list README.md"
(cd "$work/one" && git checkout -q README.md && rm new-file)

mkdir "$work/bin"
printf '#!/bin/sh\necho "s390x-linux-gnu-g++: not found" >&2\nexit 127\n' >"$work/bin/s390x-linux-gnu-g++"
chmod +x "$work/bin/s390x-linux-gnu-g++"
PATH=$work/bin:$PATH refused no-compiler 'apt-get install g++-s390x-linux-gnu'

(cd "$work/one" && sed -i 's/^    VERSION .*/    VERSION 99.0.0/' CMakeLists.txt &&
	git -c user.name=test -c user.email=test@example.invalid commit -q -am 'a version without notes')
refused no-release-notes "newest release is .*, not 99.0.0"
echo "release: pass ($(wc -l <"$work/one/build/release/SHA256SUMS") files)"
