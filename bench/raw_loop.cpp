// The floor the clock is measured against: the same frame, assembled in a
// buffer and handed to write(2) once per second, with no stream in between.
// The fixed part of the frame (clear-screen string and banner) arrives on
// standard input, so this file does not carry a second copy of it.

#include <array>
#include <charconv>
#include <ctime>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view tail_label = "\nUNIX Timestamp: ";

std::string read_fixed_part()
{
    std::string fixed;
    std::array<char, 512> chunk{};
    for (ssize_t n = 0; (n = read(STDIN_FILENO, chunk.data(), chunk.size())) > 0;) {
        fixed.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return fixed + std::string(tail_label);
}

} // namespace

int main()
{
    std::string frame = read_fixed_part();
    const std::size_t value_at = frame.size();
    frame.resize(value_at + 24);
    for (;;) {
        char* end =
            std::to_chars(frame.data() + value_at, frame.data() + frame.size(), std::time(nullptr))
                .ptr;
        *end++ = '\n';
        *end++ = '\n';
        const auto size = static_cast<std::size_t>(end - frame.data());
        if (write(STDOUT_FILENO, frame.data(), size) < 0) {
            return 1;
        }
        sleep(1);
    }
}
