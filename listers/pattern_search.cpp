// The canonical patterns of six cells that use exactly four values.
//
// A canonical pattern numbers its values in order of first use: cell 1 holds 0,
// and every later cell repeats a value already used (not its left neighbour's)
// or takes the lowest unused one. A depth-first search fixes cells left to right.

#include "pattern_search.h"

#include <cstdint>

#include "listing_line.h"

constexpr int32_t cells = 6;
constexpr int32_t values = 4;

/*** search state: indexed by depth, the number of cells fixed ***/

static int32_t value_used[cells + 1][values];  // row d: values among cells 1..d
static int32_t cell_value[cells + 1];          // entry d: value of cell d
static int32_t pattern[cells];
static int32_t pattern_count;

// The lowest value not used among cells 1..depth, or -1 when all are used.
static int32_t lowest_free_value(int32_t depth)
{
    for (int32_t v = 0; v < values; v++)
        if (!value_used[depth][v])
            return v;
    return -1;
}

// Row depth + 1 becomes row depth with value marked as used.
static void mark_next_row(int32_t depth, int32_t value)
{
    for (int32_t v = 0; v < values; v++)
        value_used[depth + 1][v] = value_used[depth][v];
    value_used[depth + 1][value] = 1;
}

// Prints every accepted pattern whose cells 1..depth are cell_value[1..depth-1]
// and value. A new value is followed in this same call rather than by recursion.
static void extend_pattern(int32_t value, int32_t depth)
{
    while (depth != cells) {
        int32_t fresh = lowest_free_value(depth);
        for (int32_t v = 0; v < values; v++) {
            if (value_used[depth][v] && v != value) {
                cell_value[depth] = value;
                mark_next_row(depth, v);
                extend_pattern(v, depth + 1);
            }
        }
        if (fresh == -1)
            return;
        cell_value[depth] = value;
        mark_next_row(depth, fresh);
        depth++;
        value = fresh;
    }

    for (int32_t d = 1; d < cells; d++)
        pattern[d - 1] = cell_value[d];
    pattern[cells - 1] = value;
    if (lowest_free_value(cells) != -1)
        return;  // fewer than four values: not listed
    pattern_count++;
    print_listing_line(pattern_count, pattern, cells);
}

void list_patterns()
{
    value_used[1][0] = 1;
    extend_pattern(0, 1);
}
