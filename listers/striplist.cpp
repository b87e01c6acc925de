// striplist: every strip of six cells over five values, numbered, then the total.

#include <cstdio>

#include "buffer_output.h"
#include "finish_output.h"
#include "hold_standard_descriptors.h"
#include "listing_line.h"
#include "read_key.h"
#include "strip.h"

constexpr int32_t cells = 6;
constexpr int32_t values = 5;
constexpr int32_t strip_total = 5120;  // 5 * 4^5, a property of the listing, not a count of it

int main()
{
    Strip strip = {cells, {}};
    int32_t number = 0;

    hold_standard_descriptors();
    buffer_output();
    first_strip(strip);
    do {
        number++;
        print_listing_line(number, strip.cell, strip.n);
    } while (next_strip(strip, values));
    note_write(printf("\n*** %d ", strip_total));

    finish_output("striplist");
    read_key();
    return 0;
}
