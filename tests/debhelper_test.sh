#!/bin/sh
# A distribution's build of the package from the source tarball of HEAD,
# by tools/debian-package, which checks what it built.
# Usage: debhelper_test.sh SOURCE_DIR check|nocheck
set -eu

source=$1
mode=$2
context=$mode
. "$(dirname "$0")/harness.sh"

# As root the build runs as nobody. Where nobody cannot reach the build
# tree (under root's home, say), or its path has a space (which
# LD_PRELOAD and a unit's ExecStart would split), it builds in a directory
# of its own in /tmp, the one place a test writes outside its build tree.
dir=$work/package
if [ "$(id -u)" -eq 0 ]; then
	# Only to pass through to its own directory.
	chmod 711 "$work"
	case $work in
	*[[:space:]]*) reachable=no ;;
	*) setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$work" && reachable=yes || reachable=no ;;
	esac
	if [ "$reachable" = no ]; then
		dir=$(mktemp -d /tmp/epochclock-debhelper.XXXXXX)
		removed_with_test "$dir"
	fi
fi
"$source/tools/debian-package" "$mode" "$dir" || fail "tools/debian-package $mode failed"
echo "debhelper ($mode): pass"
