#include "frame_oracle.hpp"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace {

// banner.txt draws the banner in ASCII: '#' full block, '|' double
// vertical, '=' double horizontal, and the double corners by their shape:
// 'F' down and right, '7' down and left, 'L' up and right, 'J' up and left.
std::string_view utf8_for(char shape)
{
    switch (shape) {
    case '#': return "\u2588";
    case '|': return "\u2551";
    case '=': return "\u2550";
    case 'F': return "\u2554";
    case '7': return "\u2557";
    case 'L': return "\u255a";
    case 'J': return "\u255d";
    case ' ': return " ";
    default: throw std::invalid_argument(std::string("banner.txt: unknown shape '") + shape + "'");
    }
}

} // namespace

std::string expected_banner()
{
    std::ifstream picture(BANNER_PICTURE);
    if (!picture) {
        throw std::runtime_error(std::string("cannot read ") + BANNER_PICTURE);
    }
    std::string out;
    int rows = 0;
    for (std::string row; std::getline(picture, row); ++rows) {
        for (char shape : row) {
            out += utf8_for(shape);
        }
        out += '\n';
    }
    // Six rows, as expected_banner() promises: a file missing rows fails
    // here, not as a puzzling frame mismatch.
    if (rows != 6) {
        throw std::runtime_error(std::string(BANNER_PICTURE) + " has " + std::to_string(rows) +
                                 " rows, not 6");
    }
    return out;
}

std::string expected_frame(std::int64_t seconds)
{
    return std::string(clear_bytes) + expected_banner() + "\n" + std::string(timestamp_label) +
           std::to_string(seconds) + "\n\n";
}

std::optional<FrameSpan> next_frame(std::string_view bytes)
{
    const auto label = bytes.find(timestamp_label);
    if (label == std::string_view::npos) {
        return std::nullopt;
    }
    const auto digits = label + timestamp_label.size();
    const auto end = bytes.find("\n\n", digits);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Digits that do not parse leave 0, whose frame those bytes cannot
    // equal, so the caller's comparison reports them.
    std::int64_t seconds = 0;
    std::from_chars(bytes.data() + digits, bytes.data() + end, seconds);
    return FrameSpan{seconds, end + 2};
}
