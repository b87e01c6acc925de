// A strip: a row of cells, each holding a value 0..k-1, no two neighbours equal.
#pragma once

#include <cstdint>

// Enough for every program and for the longer rows the tests and benchmarks walk.
constexpr int32_t strip_max_cells = 16;

struct Strip {
    int32_t n;                      // cell count, fixed by the program that owns the strip
    int32_t cell[strip_max_cells];  // cell 0 is the leftmost and most significant
};

// Sets the strip to 0 1 0 1 ..., the smallest strip of its length.
void first_strip(Strip& strip);

// Replaces the strip by its successor over values 0..k-1 and returns true;
// returns false, changing nothing, when it is already the greatest.
bool next_strip(Strip& strip, int32_t k);
