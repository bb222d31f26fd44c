#include "frame_oracle.hpp"
#include "screen.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

class ScreenTest : public testing::Test {
protected:
    void SetUp() override { saved_ = std::cout.rdbuf(&recorded_); }
    void TearDown() override { std::cout.rdbuf(saved_); }

    [[nodiscard]] std::string written() const { return recorded_.str(); }
    [[nodiscard]] int flushes() const { return recorded_.flushes; }

    std::vector<std::string> banner_rows()
    {
        splash();
        std::vector<std::string> rows;
        std::istringstream lines(written());
        for (std::string row; std::getline(lines, row);) {
            rows.push_back(row);
        }
        return rows;
    }

private:
    RecordingBuffer recorded_;
    std::streambuf* saved_ = nullptr;
};

TEST(FrameOracle, MatchesTheDocumentedSizes)
{
    EXPECT_EQ(clear_bytes.size(), 11U);
    EXPECT_EQ(expected_banner().size(), 477U);
    EXPECT_EQ(expected_frame(1'000'000'000).size(), 517U);
    EXPECT_EQ(expected_frame(0).size(), 508U);
}

TEST_F(ScreenTest, ClearScreenHomesErasesScreenAndScrollBack)
{
    clear_screen();
    const std::string expected = {'\x1b', '[', 'H', '\x1b', '[', '2', 'J', '\x1b', '[', '3', 'J'};
    EXPECT_EQ(written(), expected);
    EXPECT_EQ(flushes(), 0) << "the frame's last line feed does the flush";
}

TEST_F(ScreenTest, SplashDrawsTheBannerExactlyAsStored)
{
    splash();
    EXPECT_EQ(written(), expected_banner());
    EXPECT_EQ(flushes(), 0) << "the frame's last line feed does the flush";
}

struct RowShape {
    std::size_t characters;
    std::size_t bytes_with_line_feed;
};

TEST_F(ScreenTest, BannerRowsHaveTheirStoredLengths)
{
    const std::vector<RowShape> shapes = {{30, 75}, {30, 81}, {29, 78},
                                          {28, 77}, {30, 87}, {30, 79}};
    const auto rows = banner_rows();
    ASSERT_EQ(rows.size(), shapes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(utf8_length(rows[i]), shapes[i].characters);
        EXPECT_EQ(rows[i].size() + 1, shapes[i].bytes_with_line_feed);
    }
}

TEST_F(ScreenTest, BannerUsesOnlyBlocksDoubleLinesAndSpaces)
{
    const std::set<std::string> allowed = {" ", "█", "╗", "║", "╔", "╚", "╝", "═"};
    for (const auto& row : banner_rows()) {
        for (std::size_t at = 0; at < row.size();) {
            const std::size_t width = row[at] == ' ' ? 1 : 3;
            EXPECT_TRUE(allowed.contains(row.substr(at, width)))
                << "unexpected bytes at " << at << " in " << row;
            at += width;
        }
        EXPECT_NE(row.back(), ' ') << "trailing space in " << row;
    }
}

TEST_F(ScreenTest, ShortRowsEndAsStored)
{
    const auto rows = banner_rows();
    ASSERT_EQ(rows.size(), 6U);
    EXPECT_TRUE(rows[2].ends_with("╔╝"));
    EXPECT_TRUE(rows[3].ends_with("╔██")) << "no shadow after row 4's blocks";
    EXPECT_EQ(rows[5].front(), ' ');
}

} // namespace
