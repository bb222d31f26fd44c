# shellcheck shell=sh
# Sourced by the shell tests, after `set -eu`: a private work directory,
# removed when the test ends however it ends, and fail, which says what went
# wrong (after the test's $context, when it sets one) and ends the test.
# A test that needs more on exit or on failure sets its own trap or fail
# after sourcing this. $cmake and $cpack are those that configured the
# tests (from CMAKE and CPACK), else those on the PATH.

# shellcheck disable=SC2034 # for the tests that source this
cmake=${CMAKE:-cmake}
# shellcheck disable=SC2034
cpack=${CPACK:-cpack}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dash runs no EXIT trap when a signal ends the shell: a ctest timeout or
# Ctrl-C ends the test through exit, which does.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() {
	echo "FAIL${context:+ ($context)}: $*" >&2
	exit 1
}
