// The two settings in which the graphical programs differ; each program
// defines them once, in its own settings file.
#pragma once

#include <cstdint>

extern const int32_t shade_offset;  // a cell of value v is filled with shade[v + shade_offset]
extern const int32_t row_limit;     // the largest X a strip may have within a row
