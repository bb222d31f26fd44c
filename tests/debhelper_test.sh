#!/bin/sh
# A distribution's build of the package, by tools/debian-package, which
# checks what it built.
# Usage: debhelper_test.sh SOURCE_DIR check|nocheck
set -eu

source=$1
mode=$2
context=$mode
. "$(dirname "$0")/harness.sh"

# As root the build runs as nobody, who may not reach a work directory in
# a build tree under root's home: it builds in a directory of its own.
dir=$work/package
if [ "$(id -u)" -eq 0 ]; then
	dir=$(mktemp -d /tmp/epochclock-debhelper.XXXXXX)
	removed_with_test "$dir"
fi
"$source/tools/debian-package" "$mode" "$dir" || fail "tools/debian-package $mode failed"
echo "debhelper ($mode): pass"
