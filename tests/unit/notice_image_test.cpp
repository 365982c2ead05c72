// The notice image table: its blank margins, its cell values, and the orientation of its text.
#include "chart/notice_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mavo {
namespace {

constexpr int kFirstInkRow = 2;
constexpr int kLastInkRow = 583;
constexpr int kInkColumns = 21;

bool cellInked(int row, int column) { return noticeImage[row][column] != 0; }

// Rows with ink in any of the columns first to last, from row 0 down.
std::vector<int> rowsInkedIn(int firstColumn, int lastColumn) {
    std::vector<int> rows;
    for (int r = 0; r < kNoticeRows; ++r) {
        for (int k = firstColumn; k <= lastColumn; ++k) {
            if (cellInked(r, k)) {
                rows.push_back(r);
                break;
            }
        }
    }
    return rows;
}

TEST(NoticeImage, EveryCellIsZeroOrOne) {
    for (int r = 0; r < kNoticeRows; ++r) {
        for (int k = 0; k < kNoticeColumns; ++k) {
            EXPECT_TRUE(noticeImage[r][k] == 0 || noticeImage[r][k] == 1)
                << "row " << r << ", column " << k << " holds " << noticeImage[r][k];
        }
    }
}

TEST(NoticeImage, MarginsAreBlank) {
    for (int r : {0, 1, kNoticeRows - 1}) {
        for (int k = 0; k < kNoticeColumns; ++k) {
            EXPECT_FALSE(cellInked(r, k)) << "row " << r << ", column " << k;
        }
    }
    for (int r = 0; r < kNoticeRows; ++r) {
        EXPECT_FALSE(cellInked(r, kNoticeColumns - 1)) << "row " << r << ", column " << kNoticeColumns - 1;
    }
}

TEST(NoticeImage, TextSpansTheInkedArea) {
    // The line is sized to use the whole height of the ink area (glyph tops in column 0, baseline in
    // column 20) and nearly all of its length.
    const std::vector<int> inked = rowsInkedIn(0, kInkColumns - 1);
    ASSERT_FALSE(inked.empty());
    EXPECT_FALSE(rowsInkedIn(0, 0).empty());
    EXPECT_FALSE(rowsInkedIn(kInkColumns - 1, kInkColumns - 1).empty());
    EXPECT_LT(inked.front(), kFirstInkRow + 20);
    EXPECT_GT(inked.back(), kLastInkRow - 20);
}

// The text is "mavo interference colour chart". Every letter stands on the baseline, but only the
// ascenders (and the dot of the i) reach the top: none in "mavo ", the first sixth of the line, and
// "h" and "t" at its very end.
TEST(NoticeImage, GlyphTopsFaceColumnZero) {
    const std::size_t topBand = rowsInkedIn(0, 2).size();
    const std::size_t baselineBand = rowsInkedIn(kInkColumns - 3, kInkColumns - 1).size();
    EXPECT_GT(topBand, 0u);
    EXPECT_GT(baselineBand, 4 * topBand) << "the baseline must lie at column 20, the glyph tops at column 0";
}

TEST(NoticeImage, TextReadsUpward) {
    const std::vector<int> inked = rowsInkedIn(0, kInkColumns - 1);
    const std::vector<int> ascenders = rowsInkedIn(0, 2);
    ASSERT_FALSE(inked.empty());
    ASSERT_FALSE(ascenders.empty());
    // The text starts at the bottom: "mavo " there has no ascender over a sixth of the length...
    const int lineLength = inked.back() - inked.front() + 1;
    EXPECT_LT(ascenders.back(), inked.back() - lineLength / 7)
        << "the bottom of the image must hold the start of the text";
    // ...and ends at the top, where the ascenders of "chart" come last.
    EXPECT_LT(ascenders.front(), inked.front() + lineLength / 20)
        << "the top of the image must hold the end of the text";
}

}  // namespace
}  // namespace mavo
