#include "hold_standard_descriptors.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void hold_standard_descriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: fd itself, for those below it are open.
        int held = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (held != fd && held >= 0)
            close(held);
    }
}
#else
// SDL's entry code gives the viewers' output files of their own, and a console
// program's closed handles stay closed: nothing opened later takes them.
void hold_standard_descriptors() {}
#endif
