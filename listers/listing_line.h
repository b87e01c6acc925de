// The numbered console line shared by the two listers.
#pragma once

#include <cstdint>

// Writes "\n%3.d : " with the number, then "%d " for each of the length values.
void print_listing_line(int32_t number, const int32_t* values, int32_t length);
