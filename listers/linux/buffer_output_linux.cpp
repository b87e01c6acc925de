#include "buffer_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// As large as the block stdio gives a pipe, so that a terminal gets the same writes.
static char output_buffer[4096];

static int output_fd = STDOUT_FILENO;
static int error_fd = STDERR_FILENO;

// Writes all of data to the descriptor, waiting for room whenever it has none.
// The descriptor's own flags stay as they are: other programs share it.
static ssize_t write_all(void* cookie, const char* data, size_t size)
{
    int fd = *static_cast<int*>(cookie);
    size_t done = 0;
    while (done < size) {
        ssize_t written = write(fd, data + done, size - done);
        if (written >= 0) {
            done += static_cast<size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, -1);
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<ssize_t>(done);
}

// A stream that writes through write_all, or the one it was, if none can be made.
static FILE* waiting_stream(FILE* stream, int* fd)
{
    FILE* waiting = fopencookie(fd, "w", {nullptr, write_all, nullptr, nullptr});
    return waiting != nullptr ? waiting : stream;
}

void buffer_output()
{
    stdout = waiting_stream(stdout, &output_fd);
    stderr = waiting_stream(stderr, &error_fd);
    setvbuf(stderr, nullptr, _IONBF, 0);
    setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
}
