#!/bin/sh
# tools/release, made twice from clones of the commit (tagged, with the
# test's key in release-signers): plainly from tools/, and signed from
# elsewhere in a hostile environment and git setup (hostile, below). Both
# give the same SHA256SUMS, the signature verifies, HACKING.md's rebuild
# gives the same bytes, and each refusal at the end leaves build/release/
# as it was. Skips where releases are not made (tools/common.sh).
# Usage: release_test.sh SOURCE_DIR CPUS   (CPUS: how many the build names)
set -eu

source=$1
cpu_count=$2
context=release
. "$(dirname "$0")/harness.sh"
repo=$source
# shellcheck source=../tools/common.sh
. "$source/tools/common.sh"
host=$(release_host) || { echo "skipped: $host" && exit 77; }

# release_in DIR COMMAND...: a clone of the release's commit at DIR,
# released there by COMMAND.
release_in() {
	dir=$1
	shift
	git clone -q "$work/source" "$dir"
	(cd "$dir" && "$@") >"$dir.log" 2>&1 || fail "tools/release in $dir: $(tail -n 30 "$dir.log")"
	(cd "$dir/build/release" && sha256sum -c --quiet SHA256SUMS) || fail "sha256sum -c in $dir"
}

# A hostile environment: all that tools/release must not let in. And a
# maintainer's own git, which ignores an editor's .cache/ everywhere: the
# tree is clean to it, as to `git status`.
mkdir "$work/hostile" "$work/home"
printf '#!/bin/sh\necho "a cmake that is not the one" >&2\nexit 1\n' >"$work/hostile/cmake"
chmod +x "$work/hostile/cmake"
printf '[core]\n\texcludesFile = %s/home/ignore\n' "$work" >"$work/home/.gitconfig"
echo .cache/ >"$work/home/ignore"
# The system's git settings, as GIT_CONFIG_SYSTEM stands for
# /etc/gitconfig: attributes that leave files out of archives, and a umask.
printf '[core]\n\tattributesFile = %s/system-attributes\n[tar]\n\tumask = 0\n' "$work" >"$work/system-gitconfig"
echo '*.md export-ignore' >"$work/system-attributes"
hostile() {
	umask 077
	mkdir -p .cache/clangd
	env PATH="$work/hostile:$PATH" CXXFLAGS='-O0 -fno-stack-protector' LDFLAGS=-Wl,-z,lazy CXX=clang++ \
		CMAKE_GENERATOR='Unix Makefiles' SOURCE_DATE_EPOCH=1 LANGUAGE=fr LC_ALL=C.UTF-8 \
		TZ=Pacific/Kiritimati HOME="$work/home" GIT_CONFIG_SYSTEM="$work/system-gitconfig" "$@"
}
ssh-keygen -q -t ed25519 -N '' -C releases@epochclock -f "$work/key"

# The commit released: the one under test with this key in its
# release-signers, tagged with its version as a release is.
git clone -q "$source" "$work/source"
version=$("$source/tools/version")
echo "releases@epochclock $(cat "$work/key.pub")" >"$work/source/release-signers"
git -C "$work/source" add release-signers
# as_tester DIR GIT-ARGUMENT...: git in DIR, committing and tagging as
# the test; tag DIR: the annotated tag of its version on its HEAD.
as_tester() {
	at=$1
	shift
	git -C "$at" -c user.name=test -c user.email=test@example.invalid "$@"
}
tag() { as_tester "$1" tag -f -a "v$("$1/tools/version")" -m release >/dev/null; }
as_tester "$work/source" commit -q -m 'the release key'
tag "$work/source"

# The second release, in its clone: the repository's own attributes give
# src/main.cpp a filter that adds a line where git writes it (and takes it
# out where git reads it, so that git status sees no change), set after
# the checkout, so that only git archive would add it, and leave tests/
# out of archives; the caller's agent holds the key for 10 s, long
# before anything is signed (where the socket's path is short enough).
hostile_release() {
	printf 'src/main.cpp filter=local\ntests/** export-ignore\n' >.git/info/attributes
	git config filter.local.smudge "sed '\$a// injected'"
	git config filter.local.clean "sed '/^\/\/ injected\$/d'"
	git archive HEAD src/main.cpp | tar -xO | grep -q '^// injected$' ||
		fail "the filter does not change what git archive makes"
	if [ "${#work}" -lt 90 ]; then
		eval "$(ssh-agent -s -a "$work/agent")" >/dev/null
		outlives_test "$SSH_AGENT_PID"
		ssh-add -q -t 10 "$work/key"
	fi
	status=0
	hostile sh -c 'cd .. && two/tools/release --sign ../key' || status=$?
	[ -z "${SSH_AGENT_PID:-}" ] || kill "$SSH_AGENT_PID"
	return "$status"
}
one=$work/one
two="$work/else where/two"
# The two side by side: each builds one configuration at a time.
release_in "$one" sh -c 'umask 022 && cd tools && ./release' &
first=$!
release_in "$two" hostile_release &
second=$!
status=0
wait "$first" || status=$?
wait "$second" || [ "$status" -ne 0 ] || status=$?
[ "$status" -eq 0 ] || exit "$status"
cmp -s "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS" ||
	fail "two releases differ: $(diff "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS")"
# An archive and a package for each CPU, the tarball, the notes and the
# toolchain record.
[ "$(wc -l <"$one/build/release/SHA256SUMS")" -eq $((2 * cpu_count + 3)) ] ||
	fail "SHA256SUMS lists, for $cpu_count CPUs: $(cat "$one/build/release/SHA256SUMS")"
# Rebuilt from the published tarball and toolchain record alone, in a
# tree with no .git of its own, by HACKING.md's commands as they stand,
# for amd64 and for the table's last CPU: the bytes SHA256SUMS lists.
awk '/^## Rebuilding a release$/ { on = 1 } on && /^```sh$/ { block = 1; next }
	block && /^```$/ { exit } block' "$source/HACKING.md" >"$work/rebuild.sh"
grep -q 'release-build amd64 ' "$work/rebuild.sh" || fail "HACKING.md rebuilds no amd64 release: $(cat "$work/rebuild.sh")"
last=$(architectures deb | tail -n 1)
for arch in amd64 "$last"; do
	mkdir "$work/rebuild-$arch"
	cp "$one/build/release/epochclock-$version.tar.gz" "$one/build/release/epochclock-$version-toolchain.txt" \
		"$work/rebuild-$arch/"
	sed "s/release-build amd64 /release-build $arch /" "$work/rebuild.sh" >"$work/rebuild-$arch.sh"
	# A caller's flags, and the variable that once skipped the environment
	# reset, change no byte.
	(cd "$work/rebuild-$arch" && env EPOCHCLOCK_RELEASE_BUILD=1 CXXFLAGS=-O0 LDFLAGS=-Wl,-z,lazy \
		sh "$work/rebuild-$arch.sh") >"$work/rebuild-$arch.log" 2>&1 ||
		fail "rebuilding $arch: $(tail -n 20 "$work/rebuild-$arch.log")"
	rebuilt=$(cd "$work/rebuild-$arch/rebuilt" && sha256sum -- *.deb *.tar.gz)
	[ "$(echo "$rebuilt" | wc -l)" -eq 2 ] || fail "rebuilding $arch made: $rebuilt"
	while read -r line; do
		grep -qxF "$line" "$one/build/release/SHA256SUMS" || fail "rebuilt for $arch, not as released: $line"
	done <<EOF
$rebuilt
EOF
done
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

# refused NAME TEXT [ARGUMENT...]: tools/release in the first clone fails,
# says TEXT, and leaves build/release/ as it was.
refused() {
	name=$1 text=$2
	shift 2
	(cd "$one" && tools/release "$@") >"$work/$name.log" 2>&1 && fail "$name: released"
	grep -q -- "$text" "$work/$name.log" || fail "$name: fails without saying '$text': $(tail -n 10 "$work/$name.log")"
	if ! (cd "$one/build/release" && sha256sum -c --quiet SHA256SUMS) >/dev/null 2>&1 ||
		! cmp -s "$one/build/release/SHA256SUMS" "$two/build/release/SHA256SUMS"; then
		fail "$name: build/release/ changed"
	fi
}
# commit MESSAGE: commits what the first clone changed, as a release is of
# a commit, and tags it; undo goes back one, tag and all.
commit() {
	as_tester "$one" commit -q -am "$1"
	tag "$one"
}
undo() {
	git -C "$one" reset -q --hard HEAD~1
	tag "$one"
}

# The tag, the key: refused before anything is built.
git -C "$one" tag -d "v$version" >/dev/null
refused untagged "no tag v$version: make it with git tag -a"
git -C "$one" tag "v$version"
refused lightweight-tag "v$version is not annotated"
tag "$one"
echo 'a change' >>"$one/README.md"
as_tester "$one" commit -q -am 'after the tag'
refused tagged-elsewhere "v$version is on [0-9a-f]*, not on this commit"
undo
refused no-key "no key to sign with at $work/no-key" --sign "$work/no-key"
ssh-keygen -q -t ed25519 -N '' -C releases@epochclock -f "$work/other-key"
refused other-key "is not the key of releases@epochclock in the release-signers of v$version" \
	--sign "$work/other-key"
# Another key with the tag's key as its .pub: refused by a trial signature.
cp "$work/other-key" "$work/posing-key"
cp "$work/key.pub" "$work/posing-key.pub"
refused posing-key "does not sign as the release-signers of v$version expects" --sign "$work/posing-key"
# A release-signers that lets any principal's key pass as the signer's.
echo "* $(cat "$work/other-key.pub")" >>"$one/release-signers"
commit 'a wildcard signer'
refused wildcard-signer "names another principal than releases@epochclock" --sign "$work/key"
undo

# release-signers as the tag's commit holds it: one in the tree that the
# commit does not hold (and git status does not show) is not used.
git -C "$one" rm -q release-signers
commit 'no release-signers'
cp "$work/allowed_signers" "$one/release-signers"
echo /release-signers >>"$one/.git/info/exclude"
refused untracked-signers "v$version has no release-signers" --sign "$work/key"
rm "$one/release-signers"
sed -i '$d' "$one/.git/info/exclude"
undo

# A version is released once: another commit given its tag (git tag -f) is
# refused, and the release made stays whole.
echo 'a change' >>"$one/README.md"
commit 'the same version again'
refused second-release "$version was released from [0-9a-f]*"
undo

# An edit git is told not to look at, which `git status` does not show.
echo '// hidden' >>"$one/src/main.cpp"
git -C "$one" update-index --assume-unchanged src/main.cpp
refused hidden-edit 'git is told not to look at'
# The variable that once let a caller skip these checks skips nothing.
(
	export EPOCHCLOCK_RELEASE_ENVIRONMENT=1
	refused hidden-edit-variable 'git is told not to look at'
) || exit 1
git -C "$one" update-index --no-assume-unchanged src/main.cpp
git -C "$one" checkout -q src/main.cpp

# Edits the repository's own git settings hide from git status: a filter
# that adds a line where git writes the file and takes it out where git
# reads it, and a work tree elsewhere.
echo 'tools/version filter=hide' >"$one/.git/info/attributes"
git -C "$one" config filter.hide.smudge "sed '\$a# hidden'"
git -C "$one" config filter.hide.clean "sed '/^# hidden\$/d'"
rm "$one/tools/version"
git -C "$one" checkout -q tools/version
grep -q '^# hidden$' "$one/tools/version" || fail "the filter did not run"
[ -z "$(git -C "$one" status --porcelain)" ] || fail "git status sees the filtered edit"
refused filtered-edit "not the commit's, whatever git status says"
grep -q '^tools/version (100755 ' "$work/filtered-edit.log" || fail "the refusal does not name tools/version"
rm "$one/.git/info/attributes" "$one/tools/version"
git -C "$one" config --remove-section filter.hide
git -C "$one" checkout -q tools/version
git clone -q "$one" "$work/elsewhere"
git -C "$one" config core.worktree "$work/elsewhere"
refused other-work-tree "git's work tree is $work/elsewhere"
git -C "$one" config --unset core.worktree

echo new >"$one/new-file"
echo changed >>"$one/README.md"
refused changed-tree 'new-file'
grep -q 'README.md' "$work/changed-tree.log" || fail "the refusal does not list README.md"
(cd "$one" && git checkout -q README.md && rm new-file)

# another_version: the first clone's files name 99.1.0 where they name the
# version released, as a new version's do.
another_version() {
	sed -i "s/$(echo "$version" | sed 's/\./\\./g')/99.1.0/g" "$one/CMakeLists.txt" "$one/CHANGELOG.md" \
		"$one/doc/epochclock.1" "$one/README.md" "$one/HACKING.md"
}

# The last CPU's triplet (the third field) made one no compiler has.
another_version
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
another_version
echo 'string(APPEND CMAKE_CXX_FLAGS_INIT " -fno-such-flag")' >>"$one/cmake/toolchains/debian-cross.cmake"
commit 'a cross build that fails'
refused failing-build 'the [a-z0-9]* build failed'
failed=$(sed -n 's/^release: the \([a-z0-9]*\) build failed.*/\1/p' "$work/failing-build.log")
kept=$(sed -n 's/^release: the logs are kept in //p' "$work/failing-build.log")
{ [ -f "$kept/amd64.log" ] && [ -f "$kept/$failed.log" ]; } ||
	fail "the failing release kept no logs: $(tail -n 5 "$work/failing-build.log")"
undo
echo "release: pass ($(wc -l <"$one/build/release/SHA256SUMS") files)"
