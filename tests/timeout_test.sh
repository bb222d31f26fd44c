#!/bin/sh
# A test that ctest ends for running too long leaves nothing behind. The
# terminal test, its clock stalled before the first frame, runs under a
# ctest of its own that ends it after a few seconds; then no process it
# started (its tmux server above all) runs on, and its work directory is
# gone.
# Usage: timeout_test.sh CTEST TERMINAL_TEST
set -eu

ctest=$1
terminal_test=$2
. "$(dirname "$0")/harness.sh"

mkdir "$work/run" "$work/t"
printf '#!/bin/sh\nwhile :; do sleep 1; done\n' >"$work/stalls"
chmod +x "$work/stalls"
# What configure writes for a test, written here by hand.
cat >"$work/run/CTestTestfile.cmake" <<END
add_test(stalled "env" "TMPDIR=$work/t" "FIXED_CLOCK_LIBRARY=none" "sh" "$terminal_test" "$work/stalls" "none")
set_tests_properties(stalled PROPERTIES TIMEOUT 10)
END

# The processes whose command line names the stalled test's TMPDIR.
left_running() {
	grep -lF "$work/t/" /proc/[0-9]*/cmdline 2>/dev/null | while read -r cmdline; do
		{ tr '\0' ' ' <"$cmdline" && echo; } 2>/dev/null
	done
}

tmux_started() { left_running | grep -q tmux; }
nothing_left() { [ -z "$(left_running)" ] && [ -z "$(ls -A "$work/t")" ]; }

(cd "$work/run" && exec "$ctest" --output-on-failure) >"$work/ctest.log" 2>&1 &
ctest_pid=$!
started() { tmux_started || ! kill -0 "$ctest_pid" 2>/dev/null; }
eventually started || true
tmux_started || fail "the stalled test started no tmux server: $(cat "$work/ctest.log")"
status=0
wait "$ctest_pid" || status=$?
{ [ "$status" -ne 0 ] && grep -q 'Timeout' "$work/ctest.log"; } ||
	fail "ctest did not end the stalled test for its time: $(cat "$work/ctest.log")"
eventually nothing_left ||
	fail "after the timeout, still running: $(left_running); still there: $(ls -A "$work/t")"
echo "timeout: pass"
