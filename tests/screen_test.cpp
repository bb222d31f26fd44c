// The fixed parts of a frame: clear_screen and splash each write exactly
// the bytes the frame oracle builds from tests/banner.txt, without a flush,
// and the oracle's frames have the sizes the man page gives.

#include "frame_oracle.hpp"
#include "screen.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// Stands in for std::cout's buffer and remembers whether anyone flushed.
class RecordingBuffer : public std::stringbuf {
public:
    int flushes = 0;

protected:
    int sync() override
    {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(FrameOracle, MatchesTheDocumentedSizes)
{
    EXPECT_EQ(clear_bytes.size(), 11U);
    EXPECT_EQ(expected_banner().size(), 477U);
    EXPECT_EQ(expected_frame(1'000'000'000).size(), 517U);
    EXPECT_EQ(expected_frame(0).size(), 508U);
}

struct Writer {
    const char* name;
    void (*write)();
    std::string (*expected)();
};

void PrintTo(const Writer& writer, std::ostream* out)
{
    *out << writer.name;
}

class FixedPart : public testing::TestWithParam<Writer> {};

// Each writer puts exactly its bytes into std::cout and leaves the flush
// to the frame's last line feed.
TEST_P(FixedPart, WritesItsBytesWithoutFlushing)
{
    RecordingBuffer recorded;
    std::streambuf* saved = std::cout.rdbuf(&recorded);
    GetParam().write();
    std::cout.rdbuf(saved);
    EXPECT_EQ(recorded.str(), GetParam().expected());
    EXPECT_EQ(recorded.flushes, 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, FixedPart,
                         testing::Values(Writer{"ClearScreen", clear_screen,
                                                [] { return std::string(clear_bytes); }},
                                         Writer{"Splash", splash, expected_banner}),
                         [](const auto& run) { return testing::PrintToString(run.param); });

} // namespace
