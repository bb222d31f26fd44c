#!/bin/sh
# The source tarball: the same bytes when made twice, and whatever the
# repository's or the system's git settings say; refused where the commit's
# own attributes change a file; named for its commit's version; the
# commit's files alone; built from it without git, the clock builds, and its
# package is the same bytes when the tree sits inside an unrelated
# repository.
# CPack's source package, made in a clone under a directory named build,
# holds every file of the clone but git's data and the build tree.
# Usage: tarball_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

mkdir "$work/one" "$work/two"
first=$("$source/tools/release-tarball" "$work/one")
sleep 1
second=$("$source/tools/release-tarball" "$work/two")
cmp -s "$first" "$second" || fail "two tarballs of one commit differ"

# A clone whose own git settings would change an archive: a smudge filter
# that adds a line (and a clean one that hides it from git status),
# export-ignore, and, as the system's settings, an attributes file and a
# umask: the same bytes. Its tools/release-tarball is the one under test.
hostile=$work/hostile
git clone -q "$source" "$hostile"
cp "$source/tools/release-tarball" "$hostile/tools/"
printf 'src/main.cpp filter=local\ntests/** export-ignore\n' >"$hostile/.git/info/attributes"
git -C "$hostile" config filter.local.smudge "sed '\$a// injected'"
git -C "$hostile" config filter.local.clean "sed '/^\/\/ injected\$/d'"
printf '[core]\n\tattributesFile = %s/attributes\n[tar]\n\tumask = 0\n' "$work" >"$work/system-config"
echo '*.md export-ignore' >"$work/attributes"
mkdir "$work/three"
GIT_CONFIG_SYSTEM=$work/system-config "$hostile/tools/release-tarball" "$work/three" >/dev/null
cmp -s "$first" "$work/three/$(basename "$first")" || fail "the repository's or the system's git settings changed the tarball"
# Attributes the commit itself holds change what git archive makes: refused,
# naming the files, and no tarball.
echo '*.cpp eol=crlf' >"$hostile/.gitattributes"
git -C "$hostile" add .gitattributes
git -C "$hostile" -c user.name=x -c user.email=x@example.invalid commit -q -m 'CRLF on export'
mkdir "$work/four"
if "$hostile/tools/release-tarball" "$work/four" >"$work/four.log" 2>&1; then
	fail "a tarball that is not the commit's tree was made"
fi
grep -q '^> 100644 [0-9a-f]*	src/main.cpp$' "$work/four.log" || fail "the refusal does not name src/main.cpp: $(cat "$work/four.log")"
[ -z "$(ls "$work/four")" ] || fail "a refused tarball was left: $(ls "$work/four")"
# An earlier commit, made from a tree of a newer version: named and made as
# that commit gives it.
sed -i 's/^\( *VERSION \)[0-9][0-9.]*$/\19.9.9/' "$hostile/CMakeLists.txt"
git -C "$hostile" -c user.name=x -c user.email=x@example.invalid commit -q -a -m 'a newer version'
[ "$("$hostile/tools/version")" = 9.9.9 ] || fail "the newer version was not set"
mkdir "$work/five"
earlier=$("$hostile/tools/release-tarball" "$work/five" "$(git -C "$source" rev-parse HEAD)")
[ "$(basename "$earlier")" = "$(basename "$first")" ] || fail "an earlier commit's tarball is named $earlier"
cmp -s "$first" "$earlier" || fail "an earlier commit's tarball differs from its own"

top=$(basename "$first" .tar.gz)
tar -tzf "$first" | sed -n "s|^$top/||p" | grep -v '/$' | grep -v '^$' | sort >"$work/packed"
git -C "$source" ls-tree -r --name-only HEAD | sort >"$work/tracked"
cmp -s "$work/packed" "$work/tracked" ||
	fail "the tarball does not hold exactly the commit's files: $(diff "$work/tracked" "$work/packed" | head)"

# Unpacked at DIR, configured the plain way, built and packaged.
package_from() {
	mkdir -p "$1"
	tar -xzf "$first" -C "$1"
	(
		cd "$1/$top"
		unset SOURCE_DATE_EPOCH
		{ "$cmake" -S . -B build -DBUILD_TESTING=OFF && "$cmake" --build build &&
			"$cpack" --config build/CPackConfig.cmake -B build/package; } >"$1.log" 2>&1
	) || fail "building from the tarball in $1 failed: $(tail -n 20 "$1.log")"
	set -- "$1/$top"/build/package/epochclock_*.deb
	[ -f "$1" ] || fail "no package in $1"
	echo "$1"
}

plain=$(package_from "$work/plain")
mkdir "$work/repository"
git -C "$work/repository" init -q
git -C "$work/repository" -c user.name=x -c user.email=x@example.invalid commit -q \
	--allow-empty --date=2030-01-01T00:00:00Z -m unrelated
inside=$(package_from "$work/repository/sub")
cmp -s "$plain" "$inside" || fail "a package built inside another repository differs"
dpkg-deb -c "$plain" | grep -q ' 2030-' && fail "the package took the other repository's dates"
clone=$work/build/clone
git clone -q "$source" "$clone"
(cd "$clone" && "$cmake" -S . -B build -DBUILD_TESTING=OFF && "$cpack" --config build/CPackSourceConfig.cmake \
	-G TGZ -B "$work/source-package") >"$work/source.log" 2>&1 ||
	fail "the source package: $(tail -n 20 "$work/source.log")"
! grep -i 'warning' "$work/source.log" || fail "cpack warned making the source package"
set -- "$work"/source-package/epochclock-*-Source.tar.gz
[ -f "$1" ] || fail "no source package: $*"
tar -tzf "$1" | sed 's|^[^/]*/||' | grep -v '/$' | grep -v '^$' | sort >"$work/source-packed"
git -C "$clone" ls-tree -r --name-only HEAD | sort >"$work/clone-tracked"
cmp -s "$work/source-packed" "$work/clone-tracked" ||
	fail "the source package does not hold the clone's files: $(diff "$work/clone-tracked" "$work/source-packed" | head)"

echo "tarball: pass ($(basename "$first"))"
