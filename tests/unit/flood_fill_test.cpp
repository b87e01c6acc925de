#include <gtest/gtest.h>

#include <map>

#include "flood_fill.h"
#include "line.h"
#include "recording_pixels.h"
#include "rect.h"

namespace {

using recording::black;
using recording::grey;
using recording::white;

// Draws the border without recording it, so that only the fill's writes count.
void border_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    draw_line(x0, y0, x1, y1, black);
    recording::writes.clear();
}

void border_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    draw_rect(x0, y0, x1, y1, black);
    recording::writes.clear();
}

// True when exactly the pixels of the box (inclusive) hold grey.
bool grey_exactly_in(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    for (int32_t y = 0; y < 600; y++)
        for (int32_t x = 0; x < 800; x++) {
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            if ((recording::at(x, y) == grey) != inside) {
                ADD_FAILURE() << "pixel " << x << "," << y;
                return false;
            }
        }
    return true;
}

// For a region that fills the screen inside its outline, but for border walls:
// true when no pixel there is left unfilled, and each was painted once.
bool whole_screen_filled_once()
{
    size_t inside = 0;
    for (int32_t y = 1; y <= 598; y++)
        for (int32_t x = 1; x <= 798; x++) {
            if (recording::at(x, y) == black)
                continue;
            inside++;
            if (recording::at(x, y) != grey) {
                ADD_FAILURE() << "pixel " << x << "," << y << " left unfilled";
                return false;
            }
        }
    EXPECT_EQ(recording::writes.size(), inside) << "some pixel painted twice";
    return recording::writes.size() == inside;
}

class FloodFill : public ::testing::Test {
  protected:
    void SetUp() override
    {
        recording::reset();
    }
    void TearDown() override
    {
        EXPECT_EQ(recording::off_screen_accesses, 0);
    }
};

TEST_F(FloodFill, CellInsideIsPaintedOnceRowByRowFromTheSeed)
{
    border_rect(10, 10, 29, 70);
    flood_fill(19, 40, grey, black);

    EXPECT_TRUE(grey_exactly_in(11, 11, 28, 69));
    EXPECT_EQ(recording::count(black), 158);
    ASSERT_EQ(recording::writes.size(), 18u * 59u) << "some pixel painted more than once";

    // Seed row: the seed, leftwards to the border, then rightwards.
    std::vector<PixelWrite> expected;
    expected.push_back({19, 40, grey});
    for (int32_t x = 18; x >= 11; x--)
        expected.push_back({x, 40, grey});
    for (int32_t x = 20; x <= 28; x++)
        expected.push_back({x, 40, grey});
    // Then the rows above, upwards, and the rows below, downwards, each left to right.
    for (int32_t y = 39; y >= 11; y--)
        for (int32_t x = 11; x <= 28; x++)
            expected.push_back({x, y, grey});
    for (int32_t y = 41; y <= 69; y++)
        for (int32_t x = 11; x <= 28; x++)
            expected.push_back({x, y, grey});
    EXPECT_EQ(recording::writes, expected);
}

TEST_F(FloodFill, SeedOnBorderOrFillColourChangesNothing)
{
    border_rect(10, 10, 29, 70);
    recording::set(19, 40, grey);
    flood_fill(10, 40, grey, black);
    flood_fill(19, 40, grey, black);
    EXPECT_TRUE(recording::writes.empty());
}

TEST_F(FloodFill, FullRowOfFillColourStopsIt)
{
    border_rect(100, 100, 200, 200);
    for (int32_t x = 101; x <= 199; x++)
        recording::set(x, 150, grey);
    flood_fill(150, 120, grey, black);
    EXPECT_TRUE(grey_exactly_in(101, 101, 199, 150));
}

TEST_F(FloodFill, FullColumnOfFillColourDoesNotStopIt)
{
    border_rect(100, 100, 200, 200);
    for (int32_t y = 101; y <= 199; y++)
        recording::set(150, y, grey);
    flood_fill(120, 150, grey, black);
    EXPECT_TRUE(grey_exactly_in(101, 101, 199, 199));
}

struct Segment {
    int32_t x0, y0, x1, y1;
};

struct EdgeCase {
    const char* what;
    std::vector<Segment> border;  // three sides; the fourth is the screen's edge
    int32_t seed_x, seed_y;
    int32_t x0, y0, x1, y1;  // exactly the pixels that get filled
};

TEST_F(FloodFill, RegionsAgainstTheScreenEdges)
{
    const EdgeCase cases[] = {
        {"top: row 0 keeps its colour",
         {{100, 0, 100, 50}, {200, 0, 200, 50}, {100, 50, 200, 50}},
         150,
         20,
         101,
         1,
         199,
         49},
        {"right: filled up to column 799",
         {{700, 100, 799, 100}, {700, 200, 799, 200}, {700, 100, 700, 200}},
         750,
         150,
         701,
         101,
         799,
         199},
        {"bottom: filled down to row 599",
         {{100, 550, 200, 550}, {100, 550, 100, 599}, {200, 550, 200, 599}},
         150,
         570,
         101,
         551,
         199,
         599},
        {"left, closed in column 0: filled from column 1",
         {{0, 100, 50, 100}, {0, 200, 50, 200}, {0, 100, 0, 200}, {50, 100, 50, 200}},
         25,
         150,
         1,
         101,
         49,
         199},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        recording::reset();
        for (const Segment& b : c.border)
            border_line(b.x0, b.y0, b.x1, b.y1);
        flood_fill(c.seed_x, c.seed_y, grey, black);
        EXPECT_TRUE(grey_exactly_in(c.x0, c.y0, c.x1, c.y1));
    }
}

// Outside the callers' contract: the fill may go where it likes on the
// screen, but never off it (the fixture's teardown counts).
TEST_F(FloodFill, RegionOpenAtTheLeftEdgeStaysOnTheScreen)
{
    border_line(0, 100, 50, 100);
    border_line(0, 200, 50, 200);
    border_line(50, 100, 50, 200);
    flood_fill(25, 150, grey, black);
    EXPECT_EQ(recording::at(25, 150), grey);
}

TEST_F(FloodFill, SeedInColumnZeroStaysOnTheScreen)
{
    border_rect(0, 100, 50, 200);
    recording::set(0, 150, white);
    flood_fill(0, 150, grey, black);
    EXPECT_EQ(recording::at(0, 150), grey);
}

TEST_F(FloodFill, WholeScreenRectangleIsFilled)
{
    border_rect(0, 0, 799, 599);
    flood_fill(400, 300, grey, black);
    EXPECT_TRUE(grey_exactly_in(1, 1, 798, 598));
}

// A one-pixel-high corridor closed by border in column 0: the left scan stops
// short of column 0 and still paints column 1.
TEST_F(FloodFill, CorridorClosedAtColumnZeroIsFilledToColumnOne)
{
    border_line(0, 100, 300, 100);
    border_line(0, 102, 300, 102);
    border_line(0, 100, 0, 102);
    border_line(300, 100, 300, 102);
    flood_fill(150, 101, grey, black);
    EXPECT_TRUE(grey_exactly_in(1, 101, 299, 101));
}

// The whole screen, split by a wall open only at the bottom: the fill goes
// down one side, under the wall and all the way up the other.
TEST_F(FloodFill, RegionWindingDownAndBackUpIsFilledCompletely)
{
    border_rect(0, 0, 799, 599);
    border_line(400, 1, 400, 597);
    flood_fill(200, 300, grey, black);
    EXPECT_TRUE(whole_screen_filled_once());
    EXPECT_EQ(recording::count(grey), 798 * 598 - 597);
}

// A serpentine of one-pixel corridors, each 598 rows high, linked alternately
// at the top and the bottom: followed to the end in one recursion, the fill
// would nest about 200,000 calls deep. It must fill every corridor, each pixel
// once, without exhausting the stack.
TEST_F(FloodFill, SerpentineDeeperThanTheNestingLimitIsFilledCompletely)
{
    border_rect(0, 0, 799, 599);
    for (int32_t x = 2; x < 798; x += 2) {
        const bool gap_at_top = (x / 2) % 2 == 0;
        border_line(x, gap_at_top ? 2 : 1, x, gap_at_top ? 598 : 597);
    }
    flood_fill(1, 300, grey, black);
    EXPECT_TRUE(whole_screen_filled_once());
}

}  // namespace
