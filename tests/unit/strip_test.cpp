/*
 * Checks first_strip and next_strip against worked steps, a written-out sequence and a list made
 * by a different method. Rows are turned into strips by make_strip and read back by cells_of, so
 * comparisons cover just the n cells in use. Walks to the end start with first_strip and repeat
 * next_strip until it returns false. Each of those is also bounded by the expected length, so that
 * an endless walk fails instead of hanging.
 */
#include <gtest/gtest.h>

#include <vector>

#include "strip.h"

namespace {

using Row = std::vector<int32_t>;

// The row must fit in strip.cell, for its length is not checked here. Cells past the row are zero.
Strip make_strip(const Row& row)
{
    Strip strip = {static_cast<int32_t>(row.size()), {}};
    for (size_t i = 0; i < row.size(); i++)
        strip.cell[i] = row[i];
    return strip;
}

Row cells_of(const Strip& strip)
{
    return Row(strip.cell, strip.cell + strip.n);
}

// Every strip of n cells over k values, in order, by counting in base k and
// keeping the rows without equal neighbours.
std::vector<Row> all_strips_by_counting(int32_t n, int32_t k)
{
    std::vector<Row> strips;
    Row row(n, 0);
    for (;;) {
        bool valid = true;
        // A single cell has no neighbour, so for n = 1 all k rows are kept.
        for (int32_t i = 1; i < n; i++)
            valid = valid && row[i] != row[i - 1];
        if (valid)
            strips.push_back(row);
        // Adds one in base k: trailing cells at k - 1 turn to 0 and the carry moves left. With k =
        // 3, {0, 2, 2} becomes {1, 0, 0}.
        int32_t i = n - 1;
        while (i >= 0 && row[i] == k - 1)
            row[i--] = 0;
        // The carry has left the first cell, so every row has been tried.
        if (i < 0)
            return strips;
        row[i]++;
    }
}

TEST(FirstStrip, AlternatesZeroAndOne)
{
    Strip six = {6, {7, 7, 7, 7, 7, 7}};
    first_strip(six);
    EXPECT_EQ(cells_of(six), (Row{0, 1, 0, 1, 0, 1}));

    Strip four = {4, {7, 7, 7, 7}};
    first_strip(four);
    EXPECT_EQ(cells_of(four), (Row{0, 1, 0, 1}));
}

// One call of next_strip with k values per cell. The test of greatest strips leaves after empty
// and compares with before.
struct Step {
    int32_t k;
    Row before;
    Row after;
};

TEST(NextStrip, WorkedSteps)
{
    // In the fourth step, {0, 4, 3, 4, 3, 4}, the 4s are at their maximum and each 3 could only
    // become 4, which its left neighbour holds. So the first cell rises to 1 and the rest take the
    // smallest valid values, 0 and 1 in turn.
    const Step steps[] = {
        {5, {0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 2}},
        {5, {0, 1, 0, 1, 0, 3}, {0, 1, 0, 1, 0, 4}},
        {5, {0, 1, 0, 1, 0, 4}, {0, 1, 0, 1, 2, 0}},  // skips the neighbour's 1
        {5, {0, 4, 3, 4, 3, 4}, {1, 0, 1, 0, 1, 0}},
        {5, {3, 4, 3, 4, 3, 4}, {4, 0, 1, 0, 1, 0}},  // a first cell of k-2 is not at its maximum
        {5, {4, 3, 4, 3, 4, 2}, {4, 3, 4, 3, 4, 3}},
        {3, {0, 1, 2, 1}, {0, 2, 0, 1}},
        {3, {1, 2, 1, 2}, {2, 0, 1, 0}},
        {3, {0, 1, 0, 1}, {0, 1, 0, 2}},
        {2, {0, 1, 0}, {1, 0, 1}},
    };
    for (const Step& step : steps) {
        Strip strip = make_strip(step.before);
        EXPECT_TRUE(next_strip(strip, step.k)) << "k=" << step.k;
        EXPECT_EQ(cells_of(strip), step.after) << "k=" << step.k;
    }
}

TEST(NextStrip, GreatestStripHasNoSuccessorAndStaysUnchanged)
{
    const Step greatest[] = {
        {5, {4, 3, 4, 3, 4, 3}, {}},
        {5, {4, 3, 4, 3}, {}},
        {3, {2, 1, 2, 1}, {}},
        {7, {6}, {}},
    };
    for (const Step& step : greatest) {
        Strip strip = make_strip(step.before);
        EXPECT_FALSE(next_strip(strip, step.k));
        EXPECT_EQ(cells_of(strip), step.before);
    }
}

TEST(NextStrip, ThreeValueSequenceOfFourCells)
{
    const std::vector<Row> expected = {
        {0, 1, 0, 1}, {0, 1, 0, 2}, {0, 1, 2, 0}, {0, 1, 2, 1}, {0, 2, 0, 1}, {0, 2, 0, 2},
        {0, 2, 1, 0}, {0, 2, 1, 2}, {1, 0, 1, 0}, {1, 0, 1, 2}, {1, 0, 2, 0}, {1, 0, 2, 1},
        {1, 2, 0, 1}, {1, 2, 0, 2}, {1, 2, 1, 0}, {1, 2, 1, 2}, {2, 0, 1, 0}, {2, 0, 1, 2},
        {2, 0, 2, 0}, {2, 0, 2, 1}, {2, 1, 0, 1}, {2, 1, 0, 2}, {2, 1, 2, 0}, {2, 1, 2, 1},
    };
    Strip strip = {4, {}};
    first_strip(strip);
    std::vector<Row> seen;
    do
        seen.push_back(cells_of(strip));
    while (seen.size() <= expected.size() && next_strip(strip, 3));  // one past: a walk too long
    EXPECT_EQ(seen, expected);
}

// The whole walk from first_strip equals the independently counted list: so it
// has k(k-1)^(n-1) strips, each valid and greater than the one before, ends on
// the greatest, and a further call reports the end without touching the strip.
TEST(NextStrip, WalksEveryStripInOrderForManySizes)
{
    for (int32_t n = 1; n <= 7; n++) {
        for (int32_t k = 2; k <= 6; k++) {
            const std::vector<Row> expected = all_strips_by_counting(n, k);
            int64_t count = k;
            for (int32_t i = 1; i < n; i++)
                count *= k - 1;
            // Checks the counted list itself against the formula before the walk is judged by it;
            // for n = 7 and k = 6 both give 6 x 5^6 = 93750.
            ASSERT_EQ(static_cast<int64_t>(expected.size()), count);

            Strip strip = {n, {}};
            first_strip(strip);
            size_t index = 0;
            bool more = true;
            // Either condition can end the loop. A walk that stops early leaves index short, and
            // one that is too long leaves more true, so the two checks below tell these apart.
            while (more && index < expected.size()) {
                ASSERT_EQ(cells_of(strip), expected[index]) << "n=" << n << " k=" << k;
                index++;
                more = next_strip(strip, k);
            }
            EXPECT_FALSE(more) << "walk runs past the greatest strip, n=" << n << " k=" << k;
            EXPECT_EQ(index, expected.size()) << "n=" << n << " k=" << k;

            const Row last = cells_of(strip);
            EXPECT_FALSE(next_strip(strip, k));
            EXPECT_EQ(cells_of(strip), last);
        }
    }
}

TEST(NextStrip, ProgramSizesHaveTheirCounts)
{
    struct Size {
        int32_t n, k, count;
    };
    // The counts are k(k-1)^(n-1): 3 x 2^3 = 24, 5 x 4^3 = 320 and 5 x 4^5 = 5120. Counting starts
    // at 1 for the strip that first_strip made.
    for (const Size size : {Size{4, 3, 24}, Size{4, 5, 320}, Size{6, 5, 5120}}) {
        Strip strip = {size.n, {}};
        first_strip(strip);
        int32_t count = 1;
        while (count <= size.count && next_strip(strip, size.k))  // stops one past a walk too long
            count++;
        EXPECT_EQ(count, size.count);
    }
}

TEST(NextStrip, SixCellsFirstCellOneStartsAtStrip1025)
{
    Strip strip = {6, {}};
    first_strip(strip);
    // Strips whose first cell is 0 number 4^5 = 1024, so 1024 steps from the first reach the first
    // one that begins with 1.
    for (int32_t i = 1; i < 1025; i++)
        ASSERT_TRUE(next_strip(strip, 5));
    EXPECT_EQ(cells_of(strip), (Row{1, 0, 1, 0, 1, 0}));
}

}  // namespace
