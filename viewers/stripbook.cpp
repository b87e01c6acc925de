// stripbook: all 320 strips of four cells over five values, 40 to a page, and a
// closing empty page.

#include "canvas.h"
#include "draw_strip.h"
#include "grid_cursor.h"
#include "strip.h"
#include "wait_key_or_quit.h"

constexpr int32_t cells = 4;
constexpr int32_t values = 5;
constexpr int32_t page_limit = 550;  // a cursor below this has completed the fifth row

static Strip strip = {cells, {}};

int main(int /*argc*/, char** /*argv*/)
{
    open_canvas("stripbook");
    reset_cursor();
    first_strip(strip);
    do {
        draw_strip(strip);
        advance_cursor();
        if (grid_cursor[1] > page_limit) {
            present();
            wait_key_or_quit();
            clear_to_white();
            reset_cursor();
        }
    } while (next_strip(strip, values));

    present();
    wait_key_or_quit();
    close_canvas();
    return 0;
}
