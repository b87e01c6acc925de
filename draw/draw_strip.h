// A strip as a picture: a black bar, then each cell a black box filled with
// the grey its value selects, at the grid cursor.
#pragma once

#include <cstdint>

#include "strip.h"

void draw_cell(int32_t index, int32_t value);
void draw_strip(const Strip& strip);  // leaves the cursor where it is
