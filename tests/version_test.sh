#!/bin/sh
# The version every file gives (tools/version --check) is the one the
# build was configured with.
# Usage: version_test.sh SOURCE_DIR VERSION
set -eu

source=$1
. "$(dirname "$0")/harness.sh"

checked=$(CMAKE=$cmake "$source/tools/version" --check) || fail "tools/version --check fails (above)"
[ "$checked" = "$2" ] || fail "tools/version gives $checked, the build $2"
echo "version: pass ($checked)"
