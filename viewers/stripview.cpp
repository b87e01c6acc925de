// stripview: all 24 strips of four cells over three values, on one screen.

#include "canvas.h"
#include "draw_strip.h"
#include "grid_cursor.h"
#include "strip.h"
#include "wait_key_or_quit.h"

constexpr int32_t cells = 4;
constexpr int32_t values = 3;

static Strip strip = {cells, {}};

int main(int /*argc*/, char** /*argv*/)
{
    open_canvas("stripview");
    reset_cursor();
    first_strip(strip);
    do {
        draw_strip(strip);
        advance_cursor();
    } while (next_strip(strip, values));

    present();
    wait_key_or_quit();
    close_canvas();
    return 0;
}
