/*
 * Keeps the first failed write's errno in a static, while the stream's own error flag decides at
 * the end whether the program fails.
 */
#include "finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int first_write_error;  // errno of the first failed write, or 0

void note_write(int printed)
{
    if (printed < 0 && first_write_error == 0)
        first_write_error = errno != 0 ? errno : EIO;
}

void finish_output(const char* program)
{
    // A flush that fails without setting errno is then recorded as EIO, not as some stale error.
    errno = 0;
    note_write(fflush(stdout));
    if (!ferror(stdout))
        return;
    if (first_write_error != EPIPE)
        fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                strerror(first_write_error != 0 ? first_write_error : EIO));
    exit(EXIT_FAILURE);
}
