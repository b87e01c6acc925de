#include "strip.h"

void first_strip(Strip& strip)
{
    for (int32_t i = 0; i < strip.n; i++)
        strip.cell[i] = i % 2;
}

// The cell's left neighbour, or 0 for the first cell: a 0 on the left never
// changes either test below, so the first cell needs no case of its own.
static int32_t left_of(const Strip& strip, int32_t i)
{
    return i > 0 ? strip.cell[i - 1] : 0;
}

// True when no value above the cell's own and below k differs from its left neighbour.
static bool at_maximum(const Strip& strip, int32_t i, int32_t k)
{
    int32_t v = strip.cell[i];
    return v == k - 1 || (v == k - 2 && left_of(strip, i) == k - 1);
}

bool next_strip(Strip& strip, int32_t k)
{
    int32_t i = strip.n - 1;
    while (i >= 0 && at_maximum(strip, i, k))
        i--;
    if (i < 0)
        return false;

    int32_t raised = strip.cell[i] + 1;
    if (raised == left_of(strip, i))
        raised++;
    strip.cell[i] = raised;

    for (int32_t j = i + 1; j < strip.n; j++)
        strip.cell[j] = (j - i - 1) % 2;
    return true;
}
