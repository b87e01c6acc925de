#include "read_key.h"

#ifdef _WIN32

#include <conio.h>
#include <io.h>

#include <cstdio>

void read_key()
{
    // A listing that went to a file or a pipe is on nobody's screen.
    if (!_isatty(_fileno(stdout)))
        return;
    if (!_isatty(_fileno(stdin))) {
        char c;
        _read(_fileno(stdin), &c, 1);
        return;
    }
    // Arrow and function keys arrive as a prefix (0 or 0xE0) and a second code.
    int c = _getch();
    if (c == 0 || c == 0xE0)
        _getch();
}

#else

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

// A slow link (ssh, a loaded machine) may hold back the rest of a key this long.
constexpr int key_gap_ms = 500;
// While another job has the terminal, look this often whether it came back to us.
constexpr int background_look_ms = 250;

/*** terminal state ***/

termios saved_mode;  // the terminal as we found it in the foreground
termios key_mode;    // the same without echo, line editing or flow control
bool mode_saved;

enum Standing { gone, background, foreground };

// Where we stand on the terminal. Only the foreground may change it; a terminal
// that is not our controlling one knows no foreground, so we may use it as is.
Standing standing()
{
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    if (owner == getpgrp())
        return foreground;
    if (owner != -1)
        return background;
    return errno == ENOTTY ? foreground : gone;
}

void enter_key_mode()
{
    if (!mode_saved) {
        tcgetattr(STDIN_FILENO, &saved_mode);
        key_mode = saved_mode;
        key_mode.c_lflag &= ~(ICANON | ECHO);
        key_mode.c_iflag &= ~IXON;  // Ctrl-S and Ctrl-Q are keys too
        key_mode.c_cc[VMIN] = 0;    // reads never block: we wait in ppoll
        key_mode.c_cc[VTIME] = 0;
        mode_saved = true;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
}

// Puts the terminal back, if we changed it and it is ours to change.
void restore_terminal()
{
    if (mode_saved && standing() == foreground)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

/*** signals ***/

// Every signal whose default action ends the program, but for the faults a
// program raises on itself; SIGKILL cannot be caught.
const int ending_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL};

struct sigaction previous[NSIG];  // what was set for each signal we catch
bool caught[NSIG];
sigset_t handled;    // blocked while we work, so that handlers only run in ppoll
sigset_t open_mask;  // the mask we were started with, in force while we wait

volatile sig_atomic_t ending_signal;  // the first ending signal that arrived
volatile sig_atomic_t stop_requested;

void on_ending_signal(int sig)
{
    if (ending_signal == 0)
        ending_signal = sig;
}

void on_stop_signal(int /*sig*/)
{
    stop_requested = 1;
}

// Wakes the wait after a stop, so that key mode is taken up again.
void on_continue(int /*sig*/) {}

// Catches sig with handler, unless it was ignored when we started.
void catch_signal(int sig, void (*handler)(int))
{
    sigaction(sig, nullptr, &previous[sig]);
    if (previous[sig].sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled;
    sigaction(sig, &action, nullptr);
    caught[sig] = true;
}

template <typename Visit>
void for_each_ending_signal(Visit visit)
{
    for (int sig : ending_signals)
        visit(sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        visit(sig);
#endif
}

void catch_signals()
{
    sigemptyset(&handled);
    for_each_ending_signal([](int sig) { sigaddset(&handled, sig); });
    sigaddset(&handled, SIGTSTP);
    sigaddset(&handled, SIGCONT);
    // With these blocked, a terminal call made from the background fails or
    // goes through instead of stopping us, whatever else is blocked meanwhile.
    sigaddset(&handled, SIGTTIN);
    sigaddset(&handled, SIGTTOU);
    sigprocmask(SIG_BLOCK, &handled, &open_mask);

    for_each_ending_signal([](int sig) { catch_signal(sig, on_ending_signal); });
    catch_signal(SIGTSTP, on_stop_signal);
    catch_signal(SIGCONT, on_continue);
}

void release_signals()
{
    for (int sig = 1; sig < NSIG; sig++)
        if (caught[sig])
            sigaction(sig, &previous[sig], nullptr);
    sigprocmask(SIG_SETMASK, &open_mask, nullptr);
}

// Puts the terminal back and lets the signal end the program as it would have.
[[noreturn]] void end_by_signal(int sig)
{
    restore_terminal();
    release_signals();
    signal(sig, SIG_DFL);
    raise(sig);
    // Not reached: the signal's default action ends the program.
    // cppcheck-suppress unreachableCode
    _exit(128 + sig);
}

// Ctrl-Z: hand the shell a normal terminal and stop; key mode comes back on fg.
// While stopped there is nothing to undo, so every signal takes its usual course.
void stop_here()
{
    stop_requested = 0;
    restore_terminal();
    release_signals();
    kill(getpid(), SIGTSTP);  // stops here until continued
    catch_signals();
}

void act_on_signals()
{
    if (ending_signal != 0)
        end_by_signal(ending_signal);
    if (stop_requested)
        stop_here();
}

/*** waiting and reading ***/

// Milliseconds of the monotonic clock.
long long now_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

enum Wait { readable, timed_out, interrupted, hung_up };

// Waits up to timeout_ms (forever when negative) for input, with the signals
// we catch let through; with watch false, only for a signal or the time-out.
Wait wait_for(bool watch, long long timeout_ms)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    timespec limit{static_cast<time_t>(timeout_ms / 1000),
                   static_cast<long>(timeout_ms % 1000) * 1000000};
    int ready = ppoll(&input, watch ? 1 : 0, timeout_ms < 0 ? nullptr : &limit, &open_mask);
    if (ready < 0)
        return interrupted;
    if (ready == 0)
        return timed_out;
    return (input.revents & POLLIN) != 0 ? readable : hung_up;
}

// True once the bytes read so far make a whole key: a UTF-8 lead byte tells
// how many bytes follow; ESC [ ... ends at a byte 0x40-0x7E (the Linux
// console's F1-F5 are ESC [ [ and a letter); ESC O takes one more byte; ESC
// and any other byte is Alt and that key.
bool whole_key(const unsigned char* key, int got)
{
    unsigned char lead = key[0];
    if (lead == 0x1B) {
        if (got == 1)
            return false;
        if (key[1] == 'O')
            return got == 3;
        if (key[1] != '[')
            return true;
        if (got == 2)
            return false;
        if (key[2] == '[')
            return got == 4;
        return key[got - 1] >= 0x40 && key[got - 1] <= 0x7E;
    }
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return got >= length;
}

// Waits in the foreground for one key and reads all of its bytes; returns
// early when the terminal goes away.
void take_key()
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
        got++;
        if (whole_key(key, got) || got == static_cast<int>(sizeof key))
            return;
        rest_due = now_ms() + key_gap_ms;
    }
}

// Reads at most one byte of input that is not a terminal, waiting for it.
void read_one_byte()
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

}  // namespace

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
    if (standing() == foreground)
        tcflush(STDIN_FILENO, TCIFLUSH);  // typed ahead or pasted: not for the shell
    restore_terminal();
    release_signals();
}

#endif
