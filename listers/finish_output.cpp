#include "finish_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void finish_output(const char* program)
{
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return;
    if (errno != EPIPE)
        fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                errno != 0 ? strerror(errno) : "write error");
    exit(EXIT_FAILURE);
}
