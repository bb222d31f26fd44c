#!/bin/sh
# How the tests that trace the clock take the builder's ptrace. Where ptrace
# is refused with EPERM, EACCES or ENOSYS they skip, each saying which;
# where it works, a failing strace fails them.
# Usage: tracing_test.sh PROGRAM_TEST NO_PTRACE
set -eu

program_test=$1
no_ptrace=$2
. "$(dirname "$0")/harness.sh"
tracing='*OneWritePerFrame*:Harness.EndingATracerEndsTheClockItTraces'
# LeakSanitizer stops the world with ptrace; its check has no place here.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export ASAN_OPTIONS

for error in EPERM EACCES ENOSYS; do
	status=0
	"$no_ptrace" --errno=$error "$program_test" --gtest_filter="$tracing" >"$work/$error" 2>&1 || status=$?
	if [ "$status" -eq 125 ]; then
		echo "skipped: no seccomp filter can be set here: $(cat "$work/$error")"
		exit 77
	fi
	[ "$status" -eq 0 ] || fail "with ptrace refused ($error), the tracing tests failed: $(cat "$work/$error")"
	grep -q "\[  SKIPPED \] [0-9]* test" "$work/$error" ||
		fail "with ptrace refused ($error), the tracing tests ran: $(cat "$work/$error")"
	grep -q "ptrace answers $error (" "$work/$error" ||
		fail "with ptrace refused ($error), the skip does not name it: $(cat "$work/$error")"
done

# The other side needs a builder that lets this test trace.
"$program_test" --gtest_filter="$tracing" >"$work/allowed" 2>&1 || fail "$(cat "$work/allowed")"
if grep -q 'tracing cannot work here' "$work/allowed"; then
	echo "skipped the tracing side: $(grep -m 1 'tracing cannot work here' "$work/allowed")"
	exit 77
fi
cat >"$work/strace" <<'END'
#!/bin/sh
echo 'strace: exec: Operation not permitted' >&2
exit 1
END
chmod +x "$work/strace"
# The pipe and the terminal see at once that no frame comes; the file
# would wait out its deadline.
failing='Outputs/OneWritePerFrame.FromTheFirstFrameOn/Pipe:Outputs/OneWritePerFrame.FromTheFirstFrameOn/Terminal'
if STRACE=$work/strace "$program_test" --gtest_filter="$failing" >"$work/failing" 2>&1; then
	fail "with ptrace allowed, a failing strace passed the tracing tests: $(cat "$work/failing")"
fi
! grep -q 'SKIPPED' "$work/failing" ||
	fail "with ptrace allowed, a failing strace skipped a tracing test: $(cat "$work/failing")"
echo "tracing: pass"
