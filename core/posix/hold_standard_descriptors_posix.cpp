#include "hold_standard_descriptors.h"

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
