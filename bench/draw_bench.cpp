// Filling one cell, and drawing one full stripbook page, on a software surface.
#include <benchmark/benchmark.h>

#include "canvas.h"
#include "draw_strip.h"
#include "flood_fill.h"
#include "grid_cursor.h"
#include "rect.h"
#include "software_canvas.h"

// Alternating two greys, so that every fill repaints all 18 x 59 pixels.
static void flood_fill_one_cell(benchmark::State& state)
{
    make_software_canvas();
    draw_rect(10, 10, 29, 70, shade[shade_black]);
    int turn = 0;
    for (auto _ : state) {
        flood_fill(19, 40, shade[1 + turn], shade[shade_black]);
        turn ^= 1;
    }
    free_software_canvas();
}
BENCHMARK(flood_fill_one_cell);

static void clear_screen(benchmark::State& state)
{
    make_software_canvas();
    for (auto _ : state)
        clear_to_white();
    free_software_canvas();
}
BENCHMARK(clear_screen);

// A page as stripbook draws it: clear to white, then 40 strips (strips 1-40).
static void draw_full_page(benchmark::State& state)
{
    make_software_canvas();
    for (auto _ : state) {
        clear_to_white();
        reset_cursor();
        Strip strip = {4, {}};
        first_strip(strip);
        for (int i = 0; i < 40; i++) {
            draw_strip(strip);
            advance_cursor();
            next_strip(strip, 5);
        }
        benchmark::ClobberMemory();
    }
    free_software_canvas();
}
BENCHMARK(draw_full_page)->Unit(benchmark::kMicrosecond);
