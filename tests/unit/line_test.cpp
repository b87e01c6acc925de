/*
 * Checks draw_line and draw_rect by the exact sequence of pixel writes, not just the resulting
 * picture. The drawing goes to the recording pixels, whose list of writes is shared by all tests,
 * so each drawing is preceded by a reset; painted then turns the list into points to compare.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "line.h"
#include "recording_pixels.h"
#include "rect.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Keeps order and repeats but drops the colour, so a pixel painted twice appears twice.
Points painted()
{
    Points points;
    for (const PixelWrite& w : recording::writes)
        points.emplace_back(w.x, w.y);
    return points;
}

struct LineCase {
    int32_t x0, y0, x1, y1;
    Points expected;
};

TEST(DrawLine, PaintsTheListedPixelsInOrder)
{
    // The minor coordinate is rounded down from the starting end, so a line and its reverse can
    // differ: (0,0) to (4,1) passes through (2,0), but (4,1) to (0,0) through (2,1).
    const LineCase cases[] = {
        {7, 9, 7, 9, {{7, 9}}},
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
        {10, 10, 15, 15, {{10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}}},
        {15, 10, 10, 15, {{15, 10}, {14, 11}, {13, 12}, {12, 13}, {11, 14}, {10, 15}}},
        {3, 5, 3, 2, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
        {3, 5, 0, 5, {{3, 5}, {2, 5}, {1, 5}, {0, 5}}},
    };
    for (const LineCase& c : cases) {
        recording::reset();
        draw_line(c.x0, c.y0, c.x1, c.y1, recording::black);
        EXPECT_EQ(painted(), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

// Every slope and direction from a centre point: max(|dx|, |dy|) + 1 pixels,
// the k-th one k steps along the major axis and floor(k * minor / major) along
// the minor, ending exactly on the end point.
TEST(DrawLine, SweepOfSlopesInBothDirections)
{
    const int32_t cx = 400, cy = 300;
    for (int32_t dx = -40; dx <= 40; dx++) {
        for (int32_t dy = -40; dy <= 40; dy++) {
            recording::reset();
            draw_line(cx, cy, cx + dx, cy + dy, recording::black);
            const Points points = painted();
            const int32_t major = std::max(std::abs(dx), std::abs(dy));
            const int32_t minor = std::min(std::abs(dx), std::abs(dy));
            ASSERT_EQ(points.size(), static_cast<size_t>(major + 1)) << dx << "," << dy;
            ASSERT_EQ(points.back(), std::make_pair(cx + dx, cy + dy)) << dx << "," << dy;
            // A zero difference gets the sign -1, which is harmless because the offset it
            // multiplies is then 0.
            const int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
            for (int32_t k = 0; k <= major; k++) {
                // The test on major avoids dividing by zero when both ends coincide. For dx = 5,
                // dy = 2, step 3 gives 3 * 2 / 5 = 1 across.
                const int32_t along = k, across = major ? k * minor / major : 0;
                // On an exact diagonal either choice works, since along and across are equal.
                const bool x_major = std::abs(dx) > std::abs(dy);
                const int32_t x = cx + sx * (x_major ? along : across);
                const int32_t y = cy + sy * (x_major ? across : along);
                ASSERT_EQ(points[k], std::make_pair(x, y)) << dx << "," << dy << " k=" << k;
            }
        }
    }
}

TEST(DrawRect, TwentyWritesInEdgeOrder)
{
    recording::reset();
    draw_rect(100, 200, 103, 205, recording::black);
    // Two edges of 4 and two of 6 make 20 writes on 16 pixels: each corner belongs to two edges
    // and is painted twice.
    const Points expected = {
        {100, 200}, {101, 200}, {102, 200}, {103, 200},                          // top
        {100, 205}, {101, 205}, {102, 205}, {103, 205},                          // bottom
        {100, 200}, {100, 201}, {100, 202}, {100, 203}, {100, 204}, {100, 205},  // left, down
        {103, 205}, {103, 204}, {103, 203}, {103, 202}, {103, 201}, {103, 200},  // right, up
    };
    EXPECT_EQ(painted(), expected);
}

TEST(DrawRect, CellOutlineCovers158Pixels)
{
    recording::reset();
    draw_rect(10, 10, 29, 70, recording::black);
    EXPECT_EQ(recording::count(recording::black), 158);
    // The outline is 20 wide and 61 high, so 40 + 122 = 162 writes; less the four repeated
    // corners, that is the 158 pixels counted above.
    EXPECT_EQ(recording::writes.size(), 2u * 20 + 2u * 61);
    for (int32_t y = 10; y <= 70; y++)
        for (int32_t x = 10; x <= 29; x++)
            ASSERT_EQ(recording::at(x, y) == recording::black,
                      x == 10 || x == 29 || y == 10 || y == 70)
                << x << "," << y;
}

}  // namespace
