// The clock as a running program: what reaches a pipe, a file or a failing
// device, how it follows the system clock, and how signals end it.

#include "frame_oracle.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The clock is built with the same flags as this test; GCC and clang each
// say in their own way whether the address sanitizer is on.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EPOCHCLOCK_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(EPOCHCLOCK_ASAN)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The program leaves the inherited environment alone; the tests give it a
// small fixed one. LD_PRELOAD order does not matter to the sanitizer build.
std::vector<std::string> plain_env()
{
    return {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=verify_asan_link_order=0"};
}

// An environment under which the preloaded fixed clock answers with
// `setting` (FIXED_CLOCK=seconds or FIXED_CLOCK_FILE=path).
std::vector<std::string> faked_env(const std::string& setting)
{
    auto env = plain_env();
    env.insert(env.end(), {std::string("LD_PRELOAD=") + FIXED_CLOCK_LIBRARY, setting});
    return env;
}

// An environment under which the clock reads `seconds`, frozen.
std::vector<std::string> frozen_env(std::int64_t seconds)
{
    return faked_env("FIXED_CLOCK=" + std::to_string(seconds));
}

// What a command prints on standard output and standard error.
std::string output_of(std::vector<std::string> argv)
{
    auto out = make_pipe();
    Launch launch;
    launch.argv = std::move(argv);
    launch.env = plain_env();
    launch.stdout_fd = out.write.get();
    launch.stderr_fd = out.write.get();
    Child child(launch);
    out.write.reset();
    return read_some(out.read.get(), 65536, 20s);
}

// The strace the tests run: the one found at configure time, unless the
// tracing test puts a failing one in its place through STRACE.
std::string strace()
{
    const char* chosen = std::getenv("STRACE");
    return chosen != nullptr ? chosen : STRACE;
}

// Some builders cannot trace: ptrace is refused (a sandbox's seccomp
// filter, Yama's scope 3, an AppArmor or SELinux policy) or not implemented
// (qemu-user, as in an emulated root of another architecture), and there
// limits on the address space are accepted but not applied. Each says why,
// there only; where they work these return nothing and the tests run.
std::optional<std::string> why_tracing_cannot_work()
{
    // The kernel's own answer to a child that asks to be traced, as
    // strace's children do. Refused or not implemented is the builder's
    // choice; any other answer is a fault here, and fails the test. Once
    // tracing works, whatever strace then fails at fails the test too.
    const pid_t child = fork();
    if (child == 0) {
        _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : errno);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the ptrace probe did not run";
        return "the ptrace probe did not run";
    }
    const int error = WEXITSTATUS(status);
    if (error == 0) {
        return std::nullopt;
    }
    const std::map<int, std::string> refusals{
        {EPERM, "EPERM"}, {EACCES, "EACCES"}, {ENOSYS, "ENOSYS"}};
    const auto refusal = refusals.find(error);
    if (refusal == refusals.end()) {
        ADD_FAILURE() << "ptrace fails with " << std::strerror(error) << ", not as a refusal";
        return std::string("ptrace fails with ") + std::strerror(error);
    }
    return "tracing cannot work here: ptrace answers " + refusal->second + " (" +
           std::strerror(error) + ")";
}

std::optional<std::string> why_address_limits_cannot_work()
{
    const auto said =
        output_of({PRLIMIT, "--as=16777216", PRLIMIT, "--as", "--output=SOFT", "--noheadings"});
    if (said.find("unlimited") == std::string::npos) {
        return std::nullopt;
    }
    return "an address-space limit is accepted but not applied here (as under qemu-user)";
}

Launch clock_to(int out, std::vector<std::string> env = plain_env())
{
    Launch launch;
    launch.argv = {EPOCHCLOCK};
    launch.env = std::move(env);
    launch.stdout_fd = out;
    return launch;
}

// Reads whole frames from a pipe, checking each byte for byte.
class FrameReader {
public:
    explicit FrameReader(int fd)
        : fd_(fd)
    {
    }

    // The value shown by the next frame; fails the test on a wrong byte or
    // if no whole frame arrives within the limit.
    std::optional<std::int64_t> next(std::chrono::milliseconds limit = 15s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto span = next_frame(pending_);
        while (!span && std::chrono::steady_clock::now() < deadline) {
            const auto more = read_some(fd_, 4096, 100ms);
            if (more.empty() && eof()) {
                break;
            }
            pending_ += more;
            span = next_frame(pending_);
        }
        if (!span) {
            ADD_FAILURE() << "no whole frame; have " << pending_.size() << " bytes";
            return std::nullopt;
        }
        const auto frame = pending_.substr(0, span->length);
        pending_.erase(0, span->length);
        EXPECT_EQ(frame, expected_frame(span->seconds));
        return span->seconds;
    }

    // How many whole frames have arrived and are not read yet.
    std::size_t waiting()
    {
        pending_ += drain(fd_);
        std::size_t count = 0;
        std::string_view rest = pending_;
        while (const auto span = next_frame(rest)) {
            ++count;
            rest.remove_prefix(span->length);
        }
        return count;
    }

private:
    [[nodiscard]] bool eof() const
    {
        pollfd ready{fd_, POLLIN, 0};
        return poll(&ready, 1, 0) == 1 && (ready.revents & POLLHUP) != 0 &&
               (ready.revents & POLLIN) == 0;
    }

    int fd_;
    std::string pending_;
};

struct Recorded {
    std::string_view bytes;
    std::int64_t seconds;
};

// The whole frames at the front of a recording; `rest` is left holding what
// follows them.
std::vector<Recorded> split_frames(std::string_view& rest)
{
    std::vector<Recorded> frames;
    while (const auto span = next_frame(rest)) {
        frames.push_back({rest.substr(0, span->length), span->seconds});
        rest.remove_prefix(span->length);
    }
    return frames;
}

// Splits a finished recording into frames, checking each; returns the
// values shown.
std::vector<std::int64_t> frames_in(std::string_view bytes)
{
    std::vector<std::int64_t> values;
    for (const auto& frame : split_frames(bytes)) {
        EXPECT_EQ(frame.bytes, expected_frame(frame.seconds));
        values.push_back(frame.seconds);
    }
    EXPECT_TRUE(bytes.empty()) << "a partial frame is left: " << bytes.size() << " bytes";
    return values;
}

// Whole frames so far in a recording that is still being written, without
// judging the partial one at its end.
std::size_t frames_so_far(const std::string& path)
{
    const auto bytes = slurp(path);
    std::string_view rest = bytes;
    return split_frames(rest).size();
}

std::optional<std::int64_t> first_frame(Launch launch)
{
    auto out = make_pipe();
    launch.stdout_fd = out.write.get();
    Child clock(launch);
    out.write.reset();
    return FrameReader(out.read.get()).next();
}

// ---------------------------------------------------------------------------

struct ChosenClock {
    const char* name;
    std::int64_t seconds;
};

// Names the reading in test names and failure messages.
void PrintTo(const ChosenClock& clock, std::ostream* out)
{
    *out << clock.name;
}

class FrameAtChosenClock : public testing::TestWithParam<ChosenClock> {};

TEST_P(FrameAtChosenClock, ShowsTheExactValue)
{
    const auto& clock = GetParam();
    EXPECT_EQ(first_frame(clock_to(-1, frozen_env(clock.seconds))), clock.seconds);
}

// The one before 1970 at -1 writes the same bytes as a failed reading.
INSTANTIATE_TEST_SUITE_P(
    Values, FrameAtChosenClock,
    testing::Values(ChosenClock{"Epoch", 0}, ChosenClock{"MinuteBefore", -60},
                    ChosenClock{"SecondBefore", -1}, ChosenClock{"TenDigits", 1'000'000'000},
                    ChosenClock{"Last32Bit", 2'147'483'647}, ChosenClock{"Past2038", 2'147'483'648},
                    ChosenClock{"Before1901", -2'147'483'649},
                    ChosenClock{"ElevenDigits", 10'000'000'000}, ChosenClock{"Largest", INT64_MAX},
                    ChosenClock{"Smallest", INT64_MIN}),
    [](const auto& run) { return testing::PrintToString(run.param); });

TEST(Program, FramesFollowTheSystemClock)
{
    auto out = make_pipe();
    const auto before = std::time(nullptr);
    Child clock(clock_to(out.write.get()));
    out.write.reset();
    FrameReader frames(out.read.get());

    std::vector<std::int64_t> shown;
    for (int i = 0; i < 5; ++i) {
        const auto value = frames.next();
        ASSERT_TRUE(value);
        shown.push_back(*value);
    }
    const auto after = std::time(nullptr);
    EXPECT_GE(shown.front(), before);
    EXPECT_LE(shown.back(), after);
    // One second of pause plus the drawing, and whatever a loaded machine
    // adds now and then; a clock that stalls or pauses longer never shows
    // a step of exactly one.
    std::int64_t shortest = INT64_MAX;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const auto step = shown[i] - shown[i - 1];
        EXPECT_GE(step, 1);
        EXPECT_LE(step, 10);
        shortest = std::min(shortest, step);
    }
    EXPECT_EQ(shortest, 1);
}

// A test that fails part-way leaves its processes to Child's destructor,
// which must take a traced clock along with its tracer.
TEST(Harness, EndingATracerEndsTheClockItTraces)
{
    if (const auto why = why_tracing_cannot_work()) {
        GTEST_SKIP() << *why;
    }
    // To a file, which keeps taking frames whoever is left to write them.
    TempDir dir;
    const auto recording = dir.path("frames");
    Fd file(open(recording.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    pid_t traced = 0;
    {
        Launch launch = clock_to(file.get());
        launch.argv = {strace(), "-qq", "-o", "/dev/null", EPOCHCLOCK};
        Child tracer(launch);
        ASSERT_TRUE(eventually([&] { return frames_so_far(recording) >= 1; }));
        const auto children = children_of(tracer.pid());
        ASSERT_EQ(children.size(), 1U);
        traced = children.front();
    }
    // Gone, or dead and waiting for init to collect it.
    EXPECT_TRUE(eventually([&] {
        std::ifstream stat("/proc/" + std::to_string(traced) + "/stat");
        std::string all;
        std::getline(stat, all);
        return all.empty() || all.substr(all.rfind(')') + 2, 1) == "Z";
    })) << "the traced clock "
        << traced << " outlived its tracer";
}

// Sets the clock the fixed-clock file gives: a whole new file put in place,
// so that a reading never finds it half written.
void set_clock(const std::string& path, std::int64_t seconds)
{
    const auto next = path + ".new";
    std::ofstream(next) << seconds << '\n';
    ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
}

TEST(Program, ClockSetBackShowsTheSmallerValue)
{
    TempDir dir;
    const auto setting = dir.path("clock");
    set_clock(setting, 978'307'200);
    auto out = make_pipe();
    Child clock(clock_to(out.write.get(), faked_env("FIXED_CLOCK_FILE=" + setting)));
    out.write.reset();
    FrameReader frames(out.read.get());

    EXPECT_EQ(frames.next(), 978'307'200);
    // A test slowed down may find more frames waiting: they were drawn
    // before the clock moved. The one being drawn as it moves may still
    // show the old value too.
    const auto drawn_before = frames.waiting();
    set_clock(setting, 946'684'800);
    for (std::size_t i = 0; i < drawn_before; ++i) {
        EXPECT_EQ(frames.next(), 978'307'200);
    }
    auto shown = frames.next();
    if (shown == 978'307'200) {
        shown = frames.next();
    }
    EXPECT_EQ(shown, 946'684'800);
    EXPECT_EQ(frames.next(), 946'684'800);
}

TEST(Program, ArgumentsEnvironmentAndInputChangeNothing)
{
    const std::int64_t when = 1'234'567'890;
    const auto plain = first_frame(clock_to(-1, frozen_env(when)));
    ASSERT_EQ(plain, when);

    auto launch = clock_to(-1, frozen_env(when));
    launch.argv.insert(launch.argv.end(), {"--help", "-v", "--version", "0", "/"});
    launch.env.insert(launch.env.end(),
                      {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8", "TERM=dumb", "COLUMNS=8",
                       "LINES=2", "NO_COLOR=1", "HOME=/nonexistent"});
    auto input = make_pipe();
    const std::string typed = "q\x03\x1b[A\n";
    ASSERT_EQ(write(input.write.get(), typed.data(), typed.size()),
              static_cast<ssize_t>(typed.size()));
    launch.stdin_fd = input.read.get();
    EXPECT_EQ(first_frame(launch), plain);
    EXPECT_EQ(drain(input.read.get()), typed) << "standard input was read";
}

// ---------------------------------------------------------------------------
// Each frame leaves in one write, right away at start and then after each
// pause, whether the output is a file, a pipe or a terminal.

struct Traced {
    std::string call;
    std::string line;
};

// Writes to standard output and pauses, from an strace log. glibc's stdio
// writes a buffer with write(2); others (musl's) hand it to writev(2).
std::vector<Traced> writes_and_pauses(const std::string& log)
{
    std::vector<Traced> events;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto call = line.substr(0, line.find('('));
        if (line.starts_with("write(1,") || line.starts_with("writev(1,")) {
            events.push_back({"write", line});
        } else if (call.ends_with("sleep")) {
            events.push_back({"sleep", line});
        }
    }
    return events;
}

// Whether a traced write or writev put out `size` bytes from the start of a
// frame in one call; writev's empty vectors before the data do not count.
bool writes_a_whole_frame(const std::string& line, std::size_t size)
{
    std::string_view rest = line;
    const auto skip = [&rest](std::string_view prefix) {
        if (!rest.starts_with(prefix)) {
            return false;
        }
        rest.remove_prefix(prefix.size());
        return true;
    };
    if (skip("writev(1, [")) {
        while (skip("{iov_base=NULL, iov_len=0}, ") || skip(R"({iov_base="", iov_len=0}, )")) {
            // the empty vectors before the data
        }
        if (!skip("{iov_base=")) {
            return false;
        }
    } else if (!skip("write(1, ")) {
        return false;
    }
    return rest.starts_with(R"("\33[H\33[2J\33[3J)") &&
           line.ends_with(") = " + std::to_string(size));
}

TEST(StraceLog, OneCallPerFrameWhateverTheCall)
{
    const std::string start = R"("\33[H\33[2J\33[3J\342\226\210"...)";
    const struct {
        const char* name;
        std::string line;
        bool whole;
    } cases[] = {
        {"write", "write(1, " + start + ", 517) = 517", true},
        {"writev",
         "writev(1, [{iov_base=" + start + ", iov_len=517}, {iov_base=NULL, iov_len=0}], 2) = 517",
         true},
        {"writev after an empty one",
         "writev(1, [{iov_base=NULL, iov_len=0}, {iov_base=" + start + ", iov_len=517}], 2) = 517",
         true},
        {"writev after an empty string",
         R"(writev(1, [{iov_base="", iov_len=0}, {iov_base=)" + start + ", iov_len=517}], 2) = 517",
         true},
        {"to standard error", "write(2, " + start + ", 517) = 517", false},
        {"short", "write(1, " + start + ", 517) = 483", false},
        {"mid-frame", R"(write(1, "\342\226\210\342\226\210"..., 517) = 517)", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writes_a_whole_frame(c.line, 517), c.whole) << c.name;
    }
    const auto events = writes_and_pauses("writev(1, [], 0) = 0\nclock_nanosleep(...) = 0\n"
                                          "nanosleep(...) = 0\nwrite(2, \"\", 0) = 0\n");
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].call, "write");
    EXPECT_EQ(events[1].call, "sleep");
    EXPECT_EQ(events[2].call, "sleep");
}

void expect_one_write_per_frame(const std::string& log, std::size_t frame_size)
{
    const auto events = writes_and_pauses(log);
    ASSERT_GE(events.size(), 5U) << log;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        SCOPED_TRACE(events[i].line);
        EXPECT_EQ(events[i].call, i % 2 == 0 ? "write" : "sleep");
        if (i % 2 == 0) {
            EXPECT_TRUE(writes_a_whole_frame(events[i].line, frame_size));
        }
    }
}

enum class Output { File, Pipe, Terminal };

// Names the outputs in test names and failure messages.
void PrintTo(Output output, std::ostream* out)
{
    switch (output) {
    case Output::File: *out << "File"; break;
    case Output::Pipe: *out << "Pipe"; break;
    case Output::Terminal: *out << "Terminal"; break;
    }
}

// Runs the clock under strace (and `wrapper`, which must exec it) with
// standard output to `output` until three frames are out; checks that each
// frame is one write of the whole frame, right from the start.
void expect_frames_written_whole(Output output, const std::vector<std::string>& wrapper = {})
{
    TempDir dir;
    const auto log = dir.path("trace");
    const auto recording = dir.path("frames");
    auto pipe = make_pipe();
    auto terminal = make_pty();
    Fd file(open(recording.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    Fd* reader = output == Output::Pipe ? &pipe.read : &terminal.master;
    Fd* writer = output == Output::Pipe ? &pipe.write : &terminal.slave;

    Launch launch = clock_to(output == Output::File ? file.get() : writer->get());
    launch.argv = {strace(), "-qq", "-o", log};
    launch.argv.insert(launch.argv.end(), wrapper.begin(), wrapper.end());
    launch.argv.emplace_back(EPOCHCLOCK);
    Child tracer(launch);
    writer->reset();

    // Three frames, then end the traced clock; the tracer follows it out.
    std::optional<std::int64_t> shown;
    if (output == Output::File) {
        ASSERT_TRUE(eventually([&] { return frames_so_far(recording) >= 3; }));
    } else {
        FrameReader frames(reader->get());
        for (int i = 0; i < 3; ++i) {
            shown = frames.next();
            ASSERT_TRUE(shown);
        }
    }
    const auto traced = children_of(tracer.pid());
    ASSERT_EQ(traced.size(), 1U);
    kill(traced.front(), SIGKILL);
    ASSERT_TRUE(tracer.wait_for_exit(20s));
    if (output == Output::File) {
        const auto values = frames_in(slurp(recording));
        ASSERT_FALSE(values.empty());
        shown = values.back();
    }
    expect_one_write_per_frame(slurp(log), expected_frame(*shown).size());
}

class OneWritePerFrame : public testing::TestWithParam<Output> {};

TEST_P(OneWritePerFrame, FromTheFirstFrameOn)
{
    if (const auto why = why_tracing_cannot_work()) {
        GTEST_SKIP() << *why;
    }
    expect_frames_written_whole(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Outputs, OneWritePerFrame,
                         testing::Values(Output::File, Output::Pipe, Output::Terminal),
                         [](const auto& run) { return testing::PrintToString(run.param); });

// Whether the clock gets the bytes of the smallest frame out with its
// address space capped at `kib` KiB; below some cap it cannot even be loaded.
bool draws_within(long kib)
{
    auto out = make_pipe();
    auto launch = clock_to(out.write.get());
    launch.argv = {PRLIMIT, "--as=" + std::to_string(kib * 1024), EPOCHCLOCK};
    Child clock(launch);
    out.write.reset();
    return read_some(out.read.get(), expected_frame(0).size(), 10s).size() ==
           expected_frame(0).size();
}

// With barely enough memory to start, C's stdio cannot allocate a buffer of
// its own; the clock's own buffer must still hand each frame to one write,
// digits never split across writes.
TEST(Program, OneWritePerFrameWithBarelyEnoughMemory)
{
    if (sanitized) {
        GTEST_SKIP() << "the sanitizers reserve more address space than any cap allows";
    }
    for (const auto& why : {why_address_limits_cannot_work(), why_tracing_cannot_work()}) {
        if (why) {
            GTEST_SKIP() << *why;
        }
    }
    long fails = 1024;
    long draws = 256L * 1024;
    ASSERT_FALSE(draws_within(fails));
    ASSERT_TRUE(draws_within(draws));
    while (draws - fails > 16) {
        const long middle = (fails + draws) / 2;
        (draws_within(middle) ? draws : fails) = middle;
    }
    // A little above the least, in case starting up varies from run to run;
    // stdio's buffer would still not fit.
    const long cap = draws + 32;
    SCOPED_TRACE("address space capped at " + std::to_string(cap) + " KiB");
    expect_frames_written_whole(Output::File, {PRLIMIT, "--as=" + std::to_string(cap * 1024)});
}

// ---------------------------------------------------------------------------
// Signals end it and leave whole frames behind.

class EndedBySignal : public testing::TestWithParam<int> {};

TEST_P(EndedBySignal, LeavesOnlyWholeFrames)
{
    const int signal = GetParam();
    TempDir dir;
    const auto recording = dir.path("frames");
    Fd file(open(recording.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    Child clock(clock_to(file.get()));

    ASSERT_TRUE(eventually([&] { return frames_so_far(recording) >= 3; }));
    clock.signal(signal);
    const auto status = clock.wait_for_exit(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), signal);

    const auto values = frames_in(slurp(recording));
    ASSERT_GE(values.size(), 3U);
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_GT(values[i], values[i - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, testing::Values(SIGINT, SIGTERM),
                         [](const auto& run) {
                             return run.param == SIGINT ? "Interrupt" : "Terminate";
                         });

TEST(Program, PipeWithoutReaderEndsItByBrokenPipe)
{
    auto out = make_pipe();
    Child clock(clock_to(out.write.get()));
    out.write.reset();
    ASSERT_TRUE(FrameReader(out.read.get()).next());
    out.read.reset();

    const auto status = clock.wait_for_exit(20s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGPIPE);
}

// ---------------------------------------------------------------------------
// Where writes fail it keeps its one-second cycle silently, with one write
// attempt a frame; an output that takes bytes again gets whole frames again,
// and a frame that got only part of the way out stays cut.

enum class Fault {
    ClosedOutput,
    FullDevice,
    PipeWithoutReader,
    FullPipeThenDrained,
    ShortWriteThenRoom
};

void PrintTo(Fault fault, std::ostream* out)
{
    switch (fault) {
    case Fault::ClosedOutput: *out << "ClosedOutput"; break;
    case Fault::FullDevice: *out << "FullDevice"; break;
    case Fault::PipeWithoutReader: *out << "PipeWithoutReader"; break;
    case Fault::FullPipeThenDrained: *out << "FullPipeThenDrained"; break;
    case Fault::ShortWriteThenRoom: *out << "ShortWriteThenRoom"; break;
    }
}

// Makes a pipe's write end non-blocking and fills the pipe, as a reader
// that has paused would leave it; returns how many bytes it holds.
std::size_t fill_nonblocking(int fd)
{
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ADD_FAILURE() << "cannot make the pipe non-blocking";
        return 0;
    }
    const std::string chunk(4096, '.');
    std::size_t held = 0;
    for (std::size_t size = chunk.size(); size > 0; size /= 2) {
        for (ssize_t n = 0; (n = write(fd, chunk.data(), size)) > 0;) {
            held += static_cast<std::size_t>(n);
        }
    }
    return held;
}

// The pieces of a recording, each from one clear-screen string to the next.
std::vector<std::string_view> pieces_of(std::string_view bytes)
{
    std::vector<std::string_view> pieces;
    while (!bytes.empty()) {
        const auto next = bytes.find(clear_bytes, 1);
        pieces.push_back(bytes.substr(0, next));
        bytes.remove_prefix(std::min(next, bytes.size()));
    }
    return pieces;
}

// A file that took part of the second frame and then nothing, until it had
// room again: that frame stays cut, and whole frames follow it.
void expect_one_cut_frame(std::string_view recording)
{
    const auto pieces = pieces_of(recording);
    ASSERT_GE(pieces.size(), 4U);
    const auto fixed = expected_frame(0).substr(0, expected_frame(0).size() - 3);
    EXPECT_LT(pieces[1].size(), fixed.size());
    EXPECT_EQ(pieces[1], fixed.substr(0, pieces[1].size())) << "the cut frame";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i != 1) {
            const auto span = next_frame(pieces[i]);
            ASSERT_TRUE(span) << "piece " << i;
            EXPECT_EQ(pieces[i], expected_frame(span->seconds)) << "piece " << i;
        }
    }
}

class FailingOutput : public testing::TestWithParam<Fault> {};

TEST_P(FailingOutput, RunsOnSilentlyWithoutSpinning)
{
    auto out = make_pipe();
    Fd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    auto errors = make_pipe();
    TempDir dir;
    const auto recording = dir.path("frames");
    Fd file(open(recording.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    auto launch = clock_to(-1);
    launch.stderr_fd = errors.write.get();
    std::size_t held = 0;
    switch (GetParam()) {
    case Fault::ClosedOutput: break;
    case Fault::FullDevice: launch.stdout_fd = full.get(); break;
    case Fault::PipeWithoutReader:
        launch.stdout_fd = out.write.get();
        launch.ignore_sigpipe = true;
        out.read.reset();
        break;
    case Fault::FullPipeThenDrained:
        held = fill_nonblocking(out.write.get());
        ASSERT_GT(held, 0U);
        launch.stdout_fd = out.write.get();
        break;
    case Fault::ShortWriteThenRoom:
        // Room for a frame and part of the next, as on a disk that fills.
        launch.stdout_fd = file.get();
        launch.file_size_limit = static_cast<long>(expected_frame(1'000'000'000).size()) + 483;
        break;
    }
    Child clock(launch);
    errors.write.reset();
    out.write.reset();

    // Each finished pause is a voluntary switch. Past start-up (where the
    // run time may write too), count the writes over a few cycles: at most
    // one per finished pause, and one for the frame after the last. The
    // pauses are counted before the writes at the start and after them at
    // the end, so a cycle at either edge cannot tip the balance.
    ASSERT_TRUE(eventually([&] { return voluntary_switches(clock.pid()) >= 2; }, 30s));
    const long pauses_before = voluntary_switches(clock.pid());
    const long writes_before = write_calls(clock.pid());
    ASSERT_TRUE(
        eventually([&] { return voluntary_switches(clock.pid()) >= pauses_before + 3; }, 30s));
    EXPECT_TRUE(clock.running());
    const long writes = write_calls(clock.pid()) - writes_before;
    EXPECT_GE(writes_before, 0) << "the kernel does not count write calls";
    EXPECT_LE(writes, voluntary_switches(clock.pid()) - pauses_before + 1);
    // A spinning loop would burn a core: allow a tenth of what it would use.
    const long per_second = sysconf(_SC_CLK_TCK);
    EXPECT_LT(cpu_ticks(clock.pid()), per_second / 10 * 4);
    EXPECT_EQ(drain(errors.read.get()), "");

    if (GetParam() == Fault::FullPipeThenDrained) {
        // The reader comes back: after what it left, exact frames again.
        EXPECT_EQ(read_some(out.read.get(), held, 10s).size(), held);
        FrameReader frames(out.read.get());
        EXPECT_TRUE(frames.next());
        EXPECT_TRUE(frames.next());
    }
    if (GetParam() == Fault::ShortWriteThenRoom) {
        rlimit size{};
        ASSERT_EQ(prlimit(clock.pid(), RLIMIT_FSIZE, nullptr, &size), 0);
        size.rlim_cur = size.rlim_max;
        ASSERT_EQ(prlimit(clock.pid(), RLIMIT_FSIZE, &size, nullptr), 0);
        EXPECT_TRUE(eventually([&] { return pieces_of(slurp(recording)).size() >= 4; }));
        // Ended between writes, so that the file holds no frame half read.
        clock.signal(SIGKILL);
        ASSERT_TRUE(clock.wait_for_exit(20s));
        expect_one_cut_frame(slurp(recording));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingOutput,
                         testing::Values(Fault::ClosedOutput, Fault::FullDevice,
                                         Fault::PipeWithoutReader, Fault::FullPipeThenDrained,
                                         Fault::ShortWriteThenRoom),
                         [](const auto& run) { return testing::PrintToString(run.param); });

} // namespace
