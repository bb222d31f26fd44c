#!/bin/sh
# The clock in a real terminal: tmux on a private socket at a fixed size.
# Usage: terminal_test.sh EPOCHCLOCK EXPECTED_FRAME
# EXPECTED_FRAME is the tests' expected_frame program, which prints the
# banner the clock must draw.
# Needs FIXED_CLOCK_LIBRARY (tests/fixed_clock.cpp, built) and, optionally,
# TMUX_PROGRAM.
set -eu

clock=$1
oracle=$2
tmux=${TMUX_PROGRAM:-tmux}
. "$(dirname "$0")/harness.sh"
# The socket's path, relative to the work directory, stays within the 107
# bytes a socket's name may have, however deep the build tree is.
cd "$work"
socket=socket
shown=1234567890
trap '"$tmux" -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The screen tells more than the message alone.
fail() {
	echo "FAIL: $*" >&2
	echo "--- screen and scroll-back:" >&2
	"$tmux" -S "$socket" capture-pane -p -S - >&2 || true
	exit 1
}

t() {
	"$tmux" -S "$socket" "$@"
}

screen_line() {
	t capture-pane -p | sed -n "${1}p"
}

shows_value() {
	[ "$(screen_line 8)" = "UNIX Timestamp: $shown" ]
}

# tmux marks the pane dead when the program is gone; it does not always
# collect the exit status in time to report it, so that is not checked here.
has_ended() {
	[ "$(t display -p '#{pane_dead}')" = 1 ]
}

# A full scroll-back first, so erasing it shows. The sanitizer build would
# refuse to start with the fixed clock loaded ahead of its runtime without
# the ASAN_OPTIONS setting; other builds ignore it.
# Its own configuration: the pane runs /bin/sh whatever the user's login
# shell, and -u reads and writes UTF-8 whatever the locale.
printf 'set -g default-shell /bin/sh\n' >"$work/tmux.conf"
t -u -f "$work/tmux.conf" new-session -d -x 80 -y 24 \
	"seq 1 200; exec env ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='$FIXED_CLOCK_LIBRARY' FIXED_CLOCK=$shown '$clock'" \; \
	set-option -g remain-on-exit on
# The server detaches from the test; it goes with it all the same.
outlives_test "$(t display -p '#{pid}')"
eventually shows_value || fail "line 8 never showed the timestamp"

expected_banner=$("$oracle" --banner)
[ "$(t capture-pane -p | sed -n 1,6p)" = "$expected_banner" ] || fail "banner is not on lines 1 to 6"
[ -z "$(screen_line 7)" ] || fail "line 7 is not empty"
[ -z "$(screen_line 9)" ] || fail "line 9 is not empty"
[ "$(t display -p '#{cursor_x},#{cursor_y}')" = "0,9" ] || fail "cursor is not at the start of line 10"
[ "$(t display -p '#{history_size}')" = 0 ] || fail "scroll-back was not erased"

# The interrupt key ends it; the last frame stays. tmux may scroll one line
# to report the dead pane, so read the scroll-back along with the screen.
t send-keys C-c
eventually has_ended || fail "the interrupt key did not end it"
after=$(t capture-pane -p -S -)
[ "$(printf '%s\n' "$after" | sed -n 1,6p)" = "$expected_banner" ] || fail "banner gone after the interrupt"
[ "$(printf '%s\n' "$after" | sed -n 8p)" = "UNIX Timestamp: $shown" ] || fail "timestamp gone after the interrupt"

echo "terminal: pass"
