// Runs a command where ptrace(2) fails with EPERM, as in a build sandbox
// whose seccomp profile refuses it; tools/packager-builds runs the test
// suite under it. Usage: no_ptrace COMMAND [ARGUMENT...]
// The filter looks at the system call number alone, which is right for the
// native ABI of the machine it was built on.

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: no_ptrace COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::array<sock_filter, 4> filter{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ptrace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("no_ptrace: seccomp");
        return 1;
    }
    execvp(argv[1], argv + 1);
    std::perror("no_ptrace: exec");
    return 127;
}
