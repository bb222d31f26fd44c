/*
 * Starts a program in a process group of its own with chosen streams, signals and limits, then
 * observes it through its descriptors and /proc. A Launch is turned into argument arrays before
 * the fork, applied in the child by become(), and followed in the parent by Child, which keeps the
 * wait status once it has reaped the process. Fd owns each descriptor that make_pipe() and
 * make_pty() hand out. Setup calls that fail in the parent throw with the errno text, while the
 * /proc and file readers mostly report absence as -1 or an empty result.
 */
#include "process.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Call it straight after the failing call, since it reads errno; the message is built before
// unwinding starts closing descriptors.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Runs in the forked child: only thin wrappers of system calls, nothing that
// allocates or takes a lock, until exec.
[[noreturn]] void become(const Launch& launch, char* const* argv, char* const* envp)
{
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    // dup2 leaves the copy without close-on-exec, so the chosen streams survive execve while their
    // O_CLOEXEC originals close there.
    dup2(launch.stdin_fd >= 0 ? launch.stdin_fd : null, STDIN_FILENO);
    if (launch.stdout_fd >= 0) {
        dup2(launch.stdout_fd, STDOUT_FILENO);
    } else {
        close(STDOUT_FILENO);
    }
    dup2(launch.stderr_fd >= 0 ? launch.stderr_fd : null, STDERR_FILENO);
    // If the runner itself lacked a standard stream, open may have returned 0, 1 or 2, and closing
    // that number would shut a stream just set up.
    if (null > STDERR_FILENO) {
        close(null);
    }
    // Whatever the test runner inherited (a background job ignores SIGINT),
    // the program starts with the ordinary dispositions.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        sigaction(number, &plain, nullptr);
    }
    struct sigaction pipe_action = {};
    pipe_action.sa_handler = launch.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    sigaction(SIGPIPE, &pipe_action, nullptr);
    if (launch.file_size_limit >= 0) {
        // The hard limit stays, so that the test may raise the soft one.
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = static_cast<rlim_t>(launch.file_size_limit);
        setrlimit(RLIMIT_FSIZE, &size);
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
    // The signal mask passes through fork and exec; a signal left blocked would stay pending
    // instead of ending the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, envp);
    // _exit skips the atexit handlers and stdio buffers copied from the test runner, which exit
    // would run and flush a second time.
    _exit(127);
}

// The number after `key` on its line of /proc/PID/FILE, or -1 where there
// is none.
long proc_number(pid_t pid, const std::string& file, const std::string& key)
{
    std::ifstream lines("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(lines, line);) {
        // Matching at the start of the line keeps "voluntary_ctxt_switches:" from picking up the
        // "nonvoluntary_ctxt_switches:" line; stol skips the blanks after the key.
        if (line.starts_with(key)) {
            return std::stol(line.substr(key.size()));
        }
    }
    return -1;
}

// The result points into `texts`, which must outlive it and stay unmodified. The closing null is
// how execve finds the end of the array.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    reset();
}

int Fd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Fd::reset()
{
    // Setting -1 makes a second reset harmless; the kernel may already have given the same number
    // to another file.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

Pipe make_pipe()
{
    int ends[2];
    // Without O_CLOEXEC a started program would inherit a spare write end, and the reader would
    // not see end of file while it ran.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    return Pipe{Fd(ends[0]), Fd(ends[1])};
}

Pty make_pty()
{
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
        fail("posix_openpt");
    }
    std::array<char, 64> name{};
    if (ptsname_r(master.get(), name.data(), name.size()) != 0) {
        fail("ptsname_r");
    }
    Fd slave(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios settings{};
    if (slave.get() < 0 || tcgetattr(slave.get(), &settings) != 0) {
        fail("open the terminal");
    }
    // With OPOST on, the terminal could turn each "\n" into "\r\n". The setting belongs to the
    // terminal, so it also holds for the child's copy of the descriptor.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(slave.get(), TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
    return Pty{std::move(master), std::move(slave)};
}

Child::Child(const Launch& launch)
{
    // Copies, because execve wants mutable char pointers and `launch` is const; made before the
    // fork, because the child must not allocate.
    auto argv_texts = launch.argv;
    auto env_texts = launch.env;
    auto argv = pointers_to(argv_texts);
    auto envp = pointers_to(env_texts);
    pid_ = fork();
    if (pid_ < 0) {
        fail("fork");
    }
    if (pid_ == 0) {
        become(launch, argv.data(), envp.data());
    }
    // Set on both sides of the fork, so the group exists whichever runs first.
    setpgid(pid_, pid_);
}

// The whole process group goes, so a program started under a tracer or a
// wrapper ends with it, however the test ended.
Child::~Child()
{
    kill(-pid_, SIGKILL);
    wait_for_exit(10s);
}

bool Child::running()
{
    // A reaped process cannot be waited for again: waitpid would fail and the process would look
    // alive, so the stored status answers from then on.
    if (status_) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

void Child::signal(int number) const
{
    kill(pid_, number);
}

std::optional<int> Child::wait_for_exit(std::chrono::milliseconds limit)
{
    // The result of eventually() can be dropped: running() fills status_ when the process ends,
    // and it stays empty on a timeout.
    eventually([this] { return !running(); }, limit);
    return status_;
}

std::string read_some(int fd, std::size_t want, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    char chunk[4096];
    while (got.size() < want) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            break;
        }
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        // Bytes past `want` stay in the descriptor for the next reader: with `want` at 5000, a
        // full first read takes 4096 and the next at most 904.
        const auto room = std::min(sizeof chunk, want - got.size());
        const ssize_t n = read(fd, chunk, room);
        if (n <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

std::string drain(int fd)
{
    std::string got;
    char chunk[4096];
    // A zero timeout makes poll return at once. A pipe whose writers are gone still counts as
    // ready, and the read of 0 bytes then ends the loop.
    for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, 0) == 1;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

long voluntary_switches(pid_t pid)
{
    return proc_number(pid, "status", "voluntary_ctxt_switches:");
}

long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(stat, all);
    // The command name may hold spaces; the fields after it do not.
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::vector<std::string> field;
    for (std::string word; fields >> word;) {
        field.push_back(word);
    }
    // utime and stime are fields 14 and 15 counting from pid as field 1.
    return std::stol(field.at(11)) + std::stol(field.at(12));
}

long write_calls(pid_t pid)
{
    return proc_number(pid, "io", "syscw:");
}

std::vector<pid_t> children_of(pid_t pid)
{
    const auto id = std::to_string(pid);
    // Lists the children of the main thread, whose thread id equals the pid; an unreadable list
    // gives an empty vector.
    std::ifstream list("/proc/" + id + "/task/" + id + "/children");
    std::vector<pid_t> found;
    for (pid_t child = 0; list >> child;) {
        found.push_back(child);
    }
    return found;
}

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "epochclock-test.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` holds the real path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    dir_ = pattern;
}

TempDir::~TempDir()
{
    std::filesystem::remove_all(dir_);
}
