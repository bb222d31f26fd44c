#pragma once

// Starting the clock as a separate process with chosen standard streams,
// environment and signal dispositions, and watching it from outside.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd)
        : fd_(fd)
    {
    }
    Fd(Fd&& other) noexcept
        : fd_(other.release())
    {
    }
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    [[nodiscard]] int get() const { return fd_; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};
Pipe make_pipe();

// A pseudo-terminal. Output processing is off on the slave side, so the
// master reads exactly the bytes written to the slave.
struct Pty {
    Fd master;
    Fd slave;
};
Pty make_pty();

struct Launch {
    std::vector<std::string> argv;
    std::vector<std::string> env;
    int stdin_fd = -1;  // -1: /dev/null
    int stdout_fd = -1; // -1: closed
    int stderr_fd = -1; // -1: /dev/null
    bool ignore_sigpipe = false;
    // Files may grow to this many bytes (a soft limit, which the test may
    // raise later), and writes past it fail with EFBIG instead of raising
    // SIGXFSZ; -1: no limit.
    long file_size_limit = -1;
};

// A started process, leading a process group of its own with whatever it
// starts; the whole group is killed and the process reaped on destruction.
class Child {
public:
    explicit Child(const Launch& launch);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    [[nodiscard]] pid_t pid() const { return pid_; }
    bool running();
    void signal(int number) const;
    // The wait status once the process has ended within `limit`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Polls `done` every few milliseconds until it holds or `limit` runs out.
template <class Predicate> bool eventually(Predicate done, std::chrono::milliseconds limit = 20s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Everything readable from `fd` within `limit`, stopping at `want` bytes.
std::string read_some(int fd, std::size_t want, std::chrono::milliseconds limit);

// Whatever is already waiting in `fd`, without blocking.
std::string drain(int fd);

std::string slurp(const std::string& path);

// Fields of /proc/PID: voluntary context switches (one per completed pause)
// and CPU time used, in clock ticks.
long voluntary_switches(pid_t pid);
long cpu_ticks(pid_t pid);

// Calls of write(2) and its kin a process has made on open files, from
// /proc/PID/io; -1 where the kernel does not count them.
long write_calls(pid_t pid);

// Children of a process, for reaching the program under a tracer.
std::vector<pid_t> children_of(pid_t pid);

// A private temporary directory, removed with its files.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    [[nodiscard]] std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};
