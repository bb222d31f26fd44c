// The bytes the clock must write, for the shell tests, from the one oracle
// the C++ tests use. Usage: expected_frame SECONDS | expected_frame --banner

#include "frame_oracle.hpp"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    const std::string_view what = argc == 2 ? argv[1] : "";
    if (what == "--banner") {
        std::cout << expected_banner();
        return 0;
    }
    std::int64_t seconds = 0;
    const auto* end = what.data() + what.size();
    const auto [stop, error] = std::from_chars(what.data(), end, seconds);
    if (what.empty() || error != std::errc() || stop != end) {
        std::cerr << "usage: expected_frame SECONDS | expected_frame --banner\n";
        return 2;
    }
    std::cout << expected_frame(seconds);
    return 0;
}
