// The key read on a POSIX terminal. The terminal is changed only while we are
// in its foreground, and signals are acted on between reads (wait_signals.h).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "key_shape.h"
#include "read_key.h"
#include "terminal_mode.h"
#include "wait_signals.h"

// A slow link (ssh, a loaded machine) may hold back the rest of a key this long.
constexpr long long key_gap_ms = 500;
// While another job has the terminal, look this often whether it came back to us.
constexpr long long background_look_ms = 250;
// A paste reaches the terminal in pieces (a terminal emulator writes it 128
// bytes at a time, ssh forwards what it has): it is over once the terminal has
// been quiet this long. A stream that never stops is given up on after the most.
constexpr long long paste_quiet_ms = 100;
constexpr long long paste_most_ms = 2000;

// Milliseconds of the monotonic clock.
static long long now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits in the foreground for one key and reads all of its bytes; returns
// early when the terminal goes away.
static void take_key()
{
    unsigned char key[16];
    int got = 0;
    long long rest_due = 0;  // when the rest of a key begun must have come
    for (;;) {
        act_on_signals();
        Standing now = standing();
        if (now == gone)
            return;
        if (now == background) {
            wait_for(false, background_look_ms);
            continue;
        }
        enter_key_mode();
        long long left = got == 0 ? -1 : rest_due - now_ms();
        if (got > 0 && left <= 0)
            return;  // a key with no more bytes coming, such as ESC alone
        Wait waited = wait_for(true, left);
        if (waited == hung_up)
            return;
        if (waited != readable)
            continue;
        ssize_t n = read(STDIN_FILENO, &key[got], 1);
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EIO)
            return;
        if (n != 1)
            continue;  // taken by another reader, or we just lost the foreground
        int sig = signal_of_byte(key[got]);
        if (sig != 0) {
            take_signal(sig);
            continue;  // ignored since the start: the byte is dropped as the terminal would
        }
        got++;
        if (whole_key(key, got) || got == static_cast<int>(sizeof key))
            return;
        rest_due = now_ms() + key_gap_ms;
    }
}

// Drops what was typed ahead or pasted with the key, so that none of it
// reaches the shell: until the terminal has been quiet for a while, while we
// are in its foreground, and for no longer than the most.
static void discard_typed_ahead()
{
    long long end = now_ms() + paste_most_ms;
    while (standing() == foreground) {
        tcflush(STDIN_FILENO, TCIFLUSH);
        long long left = end - now_ms();
        if (left <= 0)
            return;
        Wait waited = wait_for(true, left < paste_quiet_ms ? left : paste_quiet_ms);
        act_on_signals();
        if (waited == timed_out || waited == hung_up)
            return;
    }
}

// Reads at most one byte of input that is not a terminal, waiting for it.
static void read_one_byte()
{
    char c;
    for (;;) {
        if (read(STDIN_FILENO, &c, 1) >= 0)
            return;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            poll(&input, 1, -1);
        } else if (errno != EINTR) {
            return;
        }
    }
}

void read_key()
{
    if (!isatty(STDOUT_FILENO))
        return;  // the listing went to a file or a pipe: nobody is looking at it
    if (!isatty(STDIN_FILENO)) {
        read_one_byte();
        return;
    }
    catch_signals();
    take_key();
    act_on_signals();
    discard_typed_ahead();
    restore_terminal();
    release_signals();
}
