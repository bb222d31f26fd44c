#!/bin/sh
# The project's version, from project(VERSION), is the one the release
# notes, the man page and the docs give; the man page is dated on the day
# of that release.
# Usage: version_test.sh SOURCE_DIR VERSION
set -eu

source=$1
version=$2
. "$(dirname "$0")/harness.sh"

# The release notes' rule is tools/version's, which tools/release keeps.
released=$(CMAKE=$cmake "$source/tools/version" --released 2>&1) || fail "$released"
[ "$released" = "$version" ] || fail "tools/version gives $released, the build $version"
newest=$("$cmake" -DCHANGELOG="$source/CHANGELOG.md" -P "$source/cmake/release_notes.cmake" 2>&1)
date=${newest#* }

th=$(grep '^\.TH ' "$source/doc/epochclock.1")
[ "$th" = ".TH EPOCHCLOCK 1 $date \"epochclock $version\" \"User Commands\"" ] ||
	fail "the man page's title line is '$th', not of $version on $date"

# Any version the docs name, in a file name or as the project's.
for doc in README.md HACKING.md; do
	grep -o 'epochclock[-_ ][0-9][0-9.]*[0-9]' "$source/$doc" | while read -r named; do
		[ "$(echo "$named" | sed 's/^epochclock.//')" = "$version" ] ||
			fail "$doc names $named, not $version"
	done
done
echo "version: pass ($version of $date)"
