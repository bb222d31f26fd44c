#pragma once

// What the clock must write, built independently of the program's own
// literals so that a slip in either shows up as a mismatch.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cursor home, erase screen, erase scroll-back.
inline constexpr std::string_view clear_bytes = "\x1b[H\x1b[2J\x1b[3J";

inline constexpr std::string_view timestamp_label = "UNIX Timestamp: ";

// The six banner rows in UTF-8, each with its line feed.
std::string expected_banner();

// One whole frame showing the given number of seconds.
std::string expected_frame(std::int64_t seconds);

// The value shown by a frame that starts at the front of `bytes`, with the
// frame's length; nothing when `bytes` does not yet hold a whole frame.
struct FrameSpan {
    std::int64_t seconds;
    std::size_t length;
};
std::optional<FrameSpan> next_frame(std::string_view bytes);
