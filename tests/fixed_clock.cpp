// Preloaded into the clock under qemu-user: answers every reading of the
// calendar clock with the second given in FIXED_CLOCK. libfaketime does not
// answer __time64, which 32-bit glibc targets call when built with 64-bit
// time, so the cross tests use this instead.

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

std::int64_t fixed_seconds()
{
    const char* text = std::getenv("FIXED_CLOCK");
    return text == nullptr ? 0 : std::strtoll(text, nullptr, 10);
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
