# shellcheck shell=sh
# Sourced by the shell tests, after `set -eu`: a private work directory,
# removed when the test ends however it ends, and fail, which says what went
# wrong (after the test's $context, when it sets one) and ends the test.
# A test that needs more on exit or on failure sets its own trap or fail
# after sourcing this. $cmake and $cpack are those that configured the
# tests (from CMAKE and CPACK), else those on the PATH. install_dir says
# where an install puts a kind of file; eventually polls with a deadline.

# shellcheck disable=SC2034 # for the tests that source this
cmake=${CMAKE:-cmake}
# shellcheck disable=SC2034
cpack=${CPACK:-cpack}

# The work directory is made under TMPDIR, which ctest points into the
# build tree.
mkdir -p "${TMPDIR:-/tmp}"
work=$(mktemp -d)
# Removes the work directory and what the test named with
# removed_with_test.
end_work() {
	[ ! -f "$work/.removed" ] || xargs rm -rf <"$work/.removed"
	rm -rf "$work"
}
trap end_work EXIT
# dash runs no EXIT trap when a signal ends the shell; these signals end
# the test through exit, which does.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# A ctest timeout ends the test with SIGKILL, which no trap sees. A watcher
# of its own session, which ctest does not end along with the test, waits
# for the test to be gone, then ends what the test named with
# outlives_test and removes what end_work does. It holds none of the
# test's output open, so ctest does not wait for it.
# Where setsid is missing, the watcher is at least no child of the test.
setsid=""
! command -v setsid >/dev/null || setsid=setsid
# shellcheck disable=SC2016,SC2086 # expanded by the watcher; setsid or none
(
	exec $setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
		[ ! -f "$2/.outlives" ] || xargs kill -KILL <"$2/.outlives" 2>/dev/null || true
		[ ! -f "$2/.removed" ] || xargs rm -rf <"$2/.removed"
		rm -rf "$2"' watcher "$$" "$work" </dev/null >/dev/null 2>&1 &
)

# outlives_test PID...: processes the test starts that are not its
# children (a server that detaches), for the watcher to end.
outlives_test() {
	echo "$@" >>"$work/.outlives"
}

# removed_with_test DIR: a directory the test had to make outside its work
# directory, removed with it.
removed_with_test() {
	echo "$1" >>"$work/.removed"
}

# eventually COMMAND...: polls for up to 30 seconds until it succeeds.
eventually() {
	tries=0
	until "$@"; do
		tries=$((tries + 1))
		[ "$tries" -lt 300 ] || return 1
		sleep 0.1
	done
}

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
	# GNUInstallDirs caches the data root and the directories under it
	# empty while they take their defaults.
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
