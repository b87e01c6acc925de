#include "read_key.h"

#ifdef _WIN32

#include <conio.h>

void read_key()
{
    // Arrow and function keys arrive as a prefix (0 or 0xE0) and a second code.
    int c = _getch();
    if (c == 0 || c == 0xE0)
        _getch();
}

#else

#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

/*** terminal state ***/

namespace {

termios saved_mode;  // the terminal as we found it
termios key_mode;    // the same without echo and line editing

// Signals that end the program during the wait, and what was set for them before.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int ending_count = sizeof ending_signals / sizeof ending_signals[0];
struct sigaction previous_ending[ending_count];
struct sigaction previous_stop;

void restore_terminal()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

void enter_key_mode()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
}

/*** signals ***/

// Puts the terminal back, then lets the signal end the program as usual: it is
// blocked while we run, so it strikes again, uncaught, when we return.
void on_ending_signal(int sig)
{
    int saved_errno = errno;
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);
    // Reached: the signal stays blocked until we return.
    // cppcheck-suppress unreachableCode
    errno = saved_errno;
}

// Ctrl-Z: hand the shell a normal terminal, stop, and take key mode back on fg.
void on_stop_signal(int sig)
{
    int saved_errno = errno;
    restore_terminal();
    signal(sig, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(sig);  // stops here until continued

    struct sigaction again {};
    again.sa_handler = on_stop_signal;
    again.sa_flags = SA_RESTART;
    sigaction(sig, &again, nullptr);
    enter_key_mode();
    errno = saved_errno;
}

// Installs handler for sig unless the signal was ignored when we started.
void catch_signal(int sig, void (*handler)(int), struct sigaction* previous)
{
    sigaction(sig, nullptr, previous);
    if (previous->sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
}

void catch_signals()
{
    for (int i = 0; i < ending_count; i++)
        catch_signal(ending_signals[i], on_ending_signal, &previous_ending[i]);
    catch_signal(SIGTSTP, on_stop_signal, &previous_stop);
}

void release_signals()
{
    for (int i = 0; i < ending_count; i++)
        sigaction(ending_signals[i], &previous_ending[i], nullptr);
    sigaction(SIGTSTP, &previous_stop, nullptr);
}

/*** reading ***/

// Reads one byte, retrying when a signal interrupts; returns false at end of
// input or on error.
bool read_byte()
{
    char c;
    ssize_t got;
    do
        got = read(STDIN_FILENO, &c, 1);
    while (got < 0 && errno == EINTR);
    return got == 1;
}

// Swallows the rest of a key that sends several bytes (escape sequences, UTF-8),
// which arrive together: read until the line has been quiet for a tenth of a second.
void drain_key()
{
    termios quiet = key_mode;
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    while (read_byte()) {
    }
}

}  // namespace

void read_key()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
        read_byte();
        return;
    }
    key_mode = saved_mode;
    key_mode.c_lflag &= ~(ICANON | ECHO);
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;

    catch_signals();
    enter_key_mode();
    if (read_byte())
        drain_key();
    restore_terminal();
    release_signals();
}

#endif
