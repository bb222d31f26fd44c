// Runs a command where ptrace(2) fails with EPERM, EACCES or ENOSYS, as in a
// build sandbox whose seccomp profile refuses it (EPERM), under an AppArmor
// or SELinux policy that denies it (EACCES), or under an emulator that does
// not implement it (ENOSYS). The tracing test and .ci/packager-builds run
// tests under it.
// Usage: no_ptrace [--errno=EPERM|EACCES|ENOSYS] COMMAND [ARGUMENT...]
// Exits 125 when it cannot set the filter up (qemu-user takes none).
// The filter looks at the system call number alone, which is right for the
// native ABI of the machine it was built on.

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int setup_failed = 125;

struct Refusal {
    const char* option;
    unsigned int error;
};

// The answers a refused ptrace gets, by the option that chooses each.
constexpr std::array<Refusal, 3> refusals{{
    {"--errno=EPERM", EPERM},
    {"--errno=EACCES", EACCES},
    {"--errno=ENOSYS", ENOSYS},
}};

bool refuse_ptrace(unsigned int error)
{
    std::array<sock_filter, 4> filter{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned int error = EPERM;
    int first = 1;
    for (const auto& refusal : refusals) {
        if (argc > 1 && std::strcmp(argv[1], refusal.option) == 0) {
            error = refusal.error;
            first = 2;
        }
    }
    if (argc <= first) {
        static_cast<void>(std::fputs(
            "usage: no_ptrace [--errno=EPERM|EACCES|ENOSYS] COMMAND [ARGUMENT...]\n", stderr));
        return 2;
    }
    if (!refuse_ptrace(error)) {
        std::perror("no_ptrace: seccomp");
        return setup_failed;
    }
    execvp(argv[first], argv + first);
    std::perror("no_ptrace: exec");
    return 127;
}
