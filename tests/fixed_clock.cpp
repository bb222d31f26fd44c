// Preloaded into the clock by the tests: answers every reading of the
// calendar clock with a second of the test's choosing. That is the number
// in FIXED_CLOCK or, failing that, the one in the file FIXED_CLOCK_FILE
// names, read afresh at each reading so that a test can move the clock.
// It answers both time() and __time64(), the entry point 32-bit glibc
// targets call when built with a 64-bit time_t, which not every libfaketime
// intercepts; and it works the same natively and under qemu-user.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t fixed_seconds()
{
    if (const char* text = std::getenv("FIXED_CLOCK")) {
        return std::strtoll(text, nullptr, 10);
    }
    const char* path = std::getenv("FIXED_CLOCK_FILE");
    std::FILE* file = path == nullptr ? nullptr : std::fopen(path, "r");
    if (file == nullptr) {
        return 0;
    }
    std::array<char, 32> text{};
    const bool read = std::fgets(text.data(), text.size(), file) != nullptr;
    static_cast<void>(std::fclose(file));
    return read ? std::strtoll(text.data(), nullptr, 10) : 0;
}

} // namespace

extern "C" {

// The entry point with the target's own word-sized time_t: 64 bits on
// 64-bit targets, 32 on the others, where it fails as glibc's does when the
// second does not fit.
long time(long* where)
{
    const std::int64_t now = fixed_seconds();
    if (now != static_cast<long>(now)) {
        errno = EOVERFLOW;
        return -1;
    }
    if (where != nullptr) {
        *where = static_cast<long>(now);
    }
    return static_cast<long>(now);
}

// The 64-bit entry point of 32-bit targets; glibc gives it this name.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
std::int64_t __time64(std::int64_t* where)
{
    const std::int64_t now = fixed_seconds();
    if (where != nullptr) {
        *where = now;
    }
    return now;
}
}
