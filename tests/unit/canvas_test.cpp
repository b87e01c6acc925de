/*
 * Checks the software canvas by drawing with put_pixel or draw_strip and reading the pixels back,
 * through get_pixel or straight from surface memory. Each test first calls make_software_canvas,
 * which the global canvas, its colours and the drawing calls depend on; the fixture frees the
 * surface afterwards, even when an assertion ends the test early.
 */
#include <gtest/gtest.h>

#include <set>

#include "canvas.h"
#include "draw_strip.h"
#include "grid_settings.h"
#include "pixel.h"
#include "software_canvas.h"

namespace {

class Canvas : public ::testing::Test {
  protected:
    void TearDown() override
    {
        free_software_canvas();
    }
};

TEST_F(Canvas, ColoursAreWhiteAndSixGreysAllDifferent)
{
    make_software_canvas();
    EXPECT_EQ(white, SDL_MapRGB(canvas->format, 255, 255, 255));
    const Uint8 levels[6] = {250, 200, 150, 100, 50, 0};
    std::set<Uint32> distinct = {white};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(shade[i], SDL_MapRGB(canvas->format, levels[i], levels[i], levels[i])) << i;
        distinct.insert(shade[i]);
    }
    // White plus six shades makes seven; two levels that mapped to the same pixel value would
    // leave fewer.
    EXPECT_EQ(distinct.size(), 7u);
}

TEST_F(Canvas, ClearedScreenIsWhiteEverywhere)
{
    make_software_canvas();
    for (int32_t y = 0; y < 600; y++)
        for (int32_t x = 0; x < 800; x++)
            ASSERT_EQ(get_pixel(x, y), white) << x << "," << y;
}

TEST_F(Canvas, PixelsAreWordsInRowOrder)
{
    SDL_Surface* surface = make_software_canvas();
    put_pixel(799, 10, shade[1]);
    put_pixel(0, 11, shade[2]);
    EXPECT_EQ(get_pixel(799, 10), shade[1]);
    EXPECT_EQ(get_pixel(0, 11), shade[2]);
    // The word indexes below hold only when rows follow each other without padding, so the test
    // stops here otherwise. Pixel (799, 10) is then word 8799 and (0, 11) is word 8800, its direct
    // neighbour.
    ASSERT_EQ(surface->pitch, 800 * 4);
    const Uint32* words = static_cast<const Uint32*>(surface->pixels);
    EXPECT_EQ(words[10 * 800 + 799], shade[1]);
    EXPECT_EQ(words[10 * 800 + 800], shade[2]);
}

// Drawing the same strip on a surface whose rows are padded must give the same
// picture and leave the padding alone.
TEST_F(Canvas, RowsPaddedBeyondTheWidthKeepThePictureExact)
{
    SDL_Surface* plain = make_software_canvas();
    Strip strip = {4, {0, 1, 2, 1}};
    draw_strip(strip);
    std::vector<Uint32> expected;
    for (int32_t y = 0; y < 600; y++)
        for (int32_t x = 0; x < 800; x++)
            expected.push_back(pixel_of(plain, x, y));
    // The picture has been copied into expected by now, as plain can't be read once it is freed.
    free_software_canvas();

    // 3200 bytes of pixels and 64 of padding: row 1 starts at byte 3264, and its padding at 6464.
    // Drawing that took a row for 800 words would land in the wrong place from row 1 on.
    const int pitch = 800 * 4 + 64;
    SDL_Surface* padded = make_software_canvas(pitch);
    draw_strip(strip);
    for (int32_t y = 0; y < 600; y++) {
        for (int32_t x = 0; x < 800; x++)
            ASSERT_EQ(pixel_of(padded, x, y), expected[y * 800 + x]) << x << "," << y;
        const Uint8* padding = static_cast<const Uint8*>(padded->pixels) + y * pitch + 800 * 4;
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(padding[i], 0xAB) << "row " << y;
    }
}

// An RLE-accelerated surface must be locked while its pixels are touched; what
// the strip drawing writes must reach the next blit.
TEST_F(Canvas, SurfaceThatMustBeLockedShowsTheStrip)
{
    SDL_Surface* source = make_software_canvas();
    // Magenta is neither white nor a grey, so no pixel of the strip picture is treated as
    // transparent in the blits.
    const Uint32 key = SDL_MapRGB(source->format, 255, 0, 255);
    SDL_SetColorKey(source, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    SDL_Surface* target =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 800, 600, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_BlitSurface(source, nullptr, target, nullptr);  // encodes the source

    Strip strip = {4, {0, 1, 0, 1}};
    // The blit above left the source run-length encoded. Pixels written without a lock could miss
    // that encoded copy, and the second blit would then show the old picture.
    draw_strip(strip);
    SDL_BlitSurface(source, nullptr, target, nullptr);

    EXPECT_EQ(pixel_of(target, 9, 50), shade[shade_black]);        // the bar
    EXPECT_EQ(pixel_of(target, 10, 10), shade[shade_black]);       // an outline corner
    EXPECT_EQ(pixel_of(target, 19, 40), shade[0 + shade_offset]);  // a filled inside
    EXPECT_EQ(pixel_of(target, 100, 300), white);
    SDL_FreeSurface(target);
    if (!SDL_MUSTLOCK(source))
        GTEST_SKIP() << "this SDL needs no lock for RLE surfaces; only the picture was checked";
}

}  // namespace
