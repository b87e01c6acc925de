// stripbook: values 0 to 4 are drawn in greys 250 down to 50.
#include "grid_settings.h"

extern const int32_t shade_offset = 0;
extern const int32_t row_limit = 720;
