#include "buffer_output.h"

#include <cstdio>

// As large as the block stdio gives a pipe, so that a console gets the same writes.
static char output_buffer[4096];

void buffer_output()
{
    setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}
