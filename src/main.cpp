#include "screen.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string_view>
#include <type_traits>
#include <unistd.h>

// A 32-bit time_t runs out on 2038-01-19 03:14:08 UTC, after which time()
// fails and every frame would show -1. 32-bit glibc targets get 64 bits only
// when built with _TIME_BITS=64 (the build sets it); refuse anything less.
static_assert(std::is_integral_v<std::time_t> && std::is_signed_v<std::time_t> &&
                  sizeof(std::time_t) >= sizeof(std::int64_t),
              "time_t must be a signed 64-bit integer: build with -D_TIME_BITS=64 "
              "-D_FILE_OFFSET_BITS=64");

namespace {

// Shown on the line under the banner, before the seconds since the epoch.
constexpr std::string_view label = "UNIX Timestamp: ";

// Room for the largest frame, with plenty to spare.
constexpr std::size_t output_buffer_size = 4096;

// The clock is read after the banner is out, so the value is that of the
// moment it is drawn. std::endl's flush hands the whole frame to the
// destination at once, in a single write.
// A failed write leaves std::cout failed, and a failed std::ostream writes
// nothing more. An output that fails only for a while (a full non-blocking
// pipe, a disk briefly full) would then freeze the clock for good, so each
// frame starts from a good stream: drawing resumes as soon as the output
// takes bytes again.
void draw_frame()
{
    std::cout.clear();
    clear_screen();
    splash();
    const std::int64_t now = std::time(nullptr);
    std::cout << '\n' << label << now << '\n' << std::endl;
}

} // namespace

// Arguments are ignored. A signal is the only way out; the last frame stays
// on the screen.
int main()
{
    // std::cout hands its text straight to C's stdout. On a terminal stdio
    // buffers by line, which would hand a frame over in many writes, one per
    // line, and show it half-drawn; when memory is short it falls back to no
    // buffering at all. A fully buffered stdout with a buffer of our own
    // hands every frame to one write at its flush, wherever it goes.
    // Static, so that the buffer outlives anything that could still flush
    // stdout: stdio may use it until the process ends.
    static std::array<char, output_buffer_size> output_buffer;
    // It fails only for a bad mode or after output, neither the case here;
    // were it to, stdio's own buffering would still draw each frame, though
    // not always in one write.
    static_cast<void>(std::setvbuf(stdout, output_buffer.data(), _IOFBF, output_buffer.size()));
    for (;;) {
        draw_frame();
        sleep(1);
    }
}
