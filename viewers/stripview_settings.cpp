// stripview: values 0, 1, 2 are drawn in greys 200, 150, 100.
#include "grid_settings.h"

extern const int32_t shade_offset = 1;
extern const int32_t row_limit = 750;
