# shellcheck shell=sh
# Sourced by the shell tests, after `set -eu`: a private work directory,
# removed when the test ends however it ends, and fail, which says what went
# wrong (after the test's $context, when it sets one) and ends the test.
# A test that needs more on exit or on failure sets its own trap or fail
# after sourcing this. $cmake and $cpack are those that configured the
# tests (from CMAKE and CPACK), else those on the PATH. install_dir says
# where an install puts a kind of file.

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

# install_dir BUILD_DIR VARIABLE PREFIX: where an install of the build with
# that prefix puts what the install directory VARIABLE (CMAKE_INSTALL_BINDIR,
# say) names: the directory itself when absolute, as Nix gives them, else
# under the prefix.
install_dir() {
	dir=$(sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt")
	# GNUInstallDirs leaves these empty in the cache while they take their
	# defaults.
	if [ -z "$dir" ]; then
		case $2 in
		CMAKE_INSTALL_DATAROOTDIR) dir=share ;;
		CMAKE_INSTALL_MANDIR) dir=$(install_dir "$1" CMAKE_INSTALL_DATAROOTDIR "$3")/man ;;
		CMAKE_INSTALL_DOCDIR) dir=$(install_dir "$1" CMAKE_INSTALL_DATAROOTDIR "$3")/doc/epochclock ;;
		esac
	fi
	case $dir in
	/*) echo "$dir" ;;
	*) echo "$3/$dir" ;;
	esac
}
