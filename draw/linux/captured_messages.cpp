#include "captured_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static int kept = -1;      // the read end of the pipe that standard error went to
static int original = -1;  // standard error as it was

// A library that ends the program while we capture (Xlib, when the display
// goes away) would take its last words with it: they are put back.
static void put_back_at_exit()
{
    char said[1024];
    end_capturing_messages(said, sizeof said);
    if (said[0] != '\0')
        fprintf(stderr, "%s\n", said);
}

void begin_capturing_messages()
{
    static bool registered = false;
    if (!registered)
        registered = atexit(put_back_at_exit) == 0;
    int ends[2];
    fflush(stderr);
    // Not blocking: a flood of messages is cut short rather than holding us.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    original = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (original < 0 || dup2(ends[1], STDERR_FILENO) < 0) {
        close(ends[0]);
        if (original >= 0)
            close(original);
        original = -1;
    } else {
        kept = ends[0];
    }
    close(ends[1]);
}

void end_capturing_messages(char* text, int size)
{
    text[0] = '\0';
    if (kept < 0)
        return;
    fflush(stderr);
    dup2(original, STDERR_FILENO);
    close(original);
    char said[1024];
    ssize_t length = read(kept, said, sizeof said);
    close(kept);
    kept = original = -1;
    int out = 0;
    bool line_started = false;
    for (ssize_t i = 0; i < length && out < size - 3; i++) {
        if (said[i] == '\n' || said[i] == '\r') {
            line_started = false;
            continue;
        }
        if (!line_started && out > 0) {
            text[out++] = ';';
            text[out++] = ' ';
        }
        line_started = true;
        text[out++] = said[i];
    }
    text[out] = '\0';
}
