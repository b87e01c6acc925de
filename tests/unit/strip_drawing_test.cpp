// Built once with each viewer's grid settings; STRIPS_VIEWER names which.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"
#include "draw_strip.h"
#include "grid_cursor.h"
#include "grid_settings.h"
#include "software_canvas.h"

namespace {

// Only the first values entries of grey_of_value count; stripview has three, and its last two are
// merely zero.
struct ViewerSettings {
    const char* name;
    int32_t shade_offset, row_limit;
    int32_t values;
    Uint8 grey_of_value[5];
};

const ViewerSettings viewers[] = {
    {"stripview", 1, 750, 3, {200, 150, 100}},
    {"stripbook", 0, 720, 5, {250, 200, 150, 100, 50}},
};

// Picks the row whose name equals STRIPS_VIEWER. A name that is not in the table aborts the
// program, so a new viewer needs a row here first.
const ViewerSettings& this_viewer()
{
    for (const ViewerSettings& v : viewers)
        if (strcmp(v.name, STRIPS_VIEWER) == 0)
            return v;
    abort();
}

TEST(GridSettings, AreTheViewersOwn)
{
    EXPECT_EQ(shade_offset, this_viewer().shade_offset);
    EXPECT_EQ(row_limit, this_viewer().row_limit);
}

class StripDrawing : public ::testing::Test {
  protected:
    void SetUp() override
    {
        surface = make_software_canvas();
    }
    void TearDown() override
    {
        free_software_canvas();
    }
    SDL_Surface* surface = nullptr;
};

TEST_F(StripDrawing, FirstStripAtTheFirstPlace)
{
    reset_cursor();
    Strip strip = {4, {0, 1, 0, 1}};
    draw_strip(strip);

    const Uint32 black = shade[shade_black];
    int black_count = 0, grey_count = 0;
    for (int32_t y = 0; y < 600; y++) {
        for (int32_t x = 0; x < 800; x++) {
            const Uint32 p = pixel_of(surface, x, y);
            const bool bar = (x == 8 || x == 9) && y >= 10 && y <= 90;
            // Meaningful only where in_cells holds: x from 10 to 89 gives cells 0 to 3, for
            // example (89 - 10) / 20 = 3. Elsewhere it can exceed the strip, so it must not index
            // strip.cell before in_cells is tested.
            const int32_t cell = (x - 10) / 20;
            const bool in_cells = x >= 10 && x <= 89 && y >= 10 && y <= 70;
            const int32_t left = 10 + 20 * cell;
            const bool outline = in_cells && (x == left || x == left + 19 || y == 10 || y == 70);
            Uint32 expected = white;
            if (bar || outline)
                expected = black;
            else if (in_cells)
                expected = grey(this_viewer().grey_of_value[strip.cell[cell]]);
            ASSERT_EQ(p, expected) << x << "," << y;
            black_count += p == black;
            grey_count += p != black && p != white;
        }
    }
    // The bar is 2 x 81 = 162 pixels. Each cell is 20 x 61 with a one-pixel outline of 2 x 20 + 2
    // x 59 = 158, so four cells add 632, making 794. The grey inside each is 18 x 59.
    EXPECT_EQ(black_count, 794);
    EXPECT_EQ(grey_count, 4 * 18 * 59);
}

TEST_F(StripDrawing, CellValuesSelectTheirGreys)
{
    reset_cursor();
    for (int32_t v = 0; v < this_viewer().values; v++) {
        // With the cursor at 10, cell 1 spans x 30 to 49: x = 39 falls inside it and x = 30 on its
        // left outline.
        draw_cell(1, v);
        EXPECT_EQ(pixel_of(surface, 39, 40), grey(this_viewer().grey_of_value[v])) << v;
        EXPECT_EQ(pixel_of(surface, 30, 40), shade[shade_black]) << v;
        clear_to_white();
    }
}

TEST(GridCursor, MovesInRowsOfEight)
{
    reset_cursor();
    EXPECT_EQ(grid_cursor[0], 10);
    EXPECT_EQ(grid_cursor[1], 10);
    for (int32_t i = 1; i <= 7; i++) {
        advance_cursor();
        EXPECT_EQ(grid_cursor[0], 10 + 100 * i);
        EXPECT_EQ(grid_cursor[1], 10);
    }
    // The eighth step leaves x = 710, goes back to 10 and moves down by 120.
    advance_cursor();
    EXPECT_EQ(grid_cursor[0], 10);
    EXPECT_EQ(grid_cursor[1], 130);

    grid_cursor[0] = 610;
    grid_cursor[1] = 250;
    advance_cursor();
    EXPECT_EQ(grid_cursor[0], 710);
    EXPECT_EQ(grid_cursor[1], 250);

    grid_cursor[0] = 710;
    grid_cursor[1] = 490;
    // The same wrap from the row at 490 gives 610, below the 600-row screen: advancing does not
    // return to the top, which is left to reset_cursor.
    advance_cursor();
    EXPECT_EQ(grid_cursor[0], 10);
    EXPECT_EQ(grid_cursor[1], 610);

    reset_cursor();
    EXPECT_EQ(grid_cursor[0], 10);
    EXPECT_EQ(grid_cursor[1], 10);
}

}  // namespace
