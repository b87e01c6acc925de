/*
 * Prints one numbered row, handing each printf result to note_write while errno is fresh.
 */
#include "listing_line.h"

#include <cstdio>

#include "finish_output.h"

void print_listing_line(int32_t number, const int32_t* values, int32_t length)
{
    note_write(printf("\n%3.d : ", number));
    for (int32_t i = 0; i < length; i++)
        note_write(printf("%d ", values[i]));
}
