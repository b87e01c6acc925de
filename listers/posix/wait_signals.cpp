#include "wait_signals.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "terminal_mode.h"

// Every signal whose default action ends the program, but for the faults a
// program raises on itself; SIGKILL cannot be caught.
static const int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1,
                                     SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF,
                                     SIGXCPU, SIGXFSZ, SIGPOLL};

static struct sigaction previous[NSIG];  // what was set for each signal we catch
static bool caught[NSIG];
static sigset_t handled;    // blocked while we work, so that handlers only run in ppoll
static sigset_t open_mask;  // the mask we were started with, in force while we wait

static volatile sig_atomic_t ending_signal;  // the first ending signal that arrived
static volatile sig_atomic_t stop_requested;

static void on_ending_signal(int sig)
{
    if (ending_signal == 0)
        ending_signal = sig;
}

static void on_stop_signal(int /*sig*/)
{
    stop_requested = 1;
}

// Wakes the wait after a stop, so that key mode is taken up again.
static void on_continue(int /*sig*/) {}

// Catches sig with handler, unless it was ignored when we started.
static void catch_signal(int sig, void (*handler)(int))
{
    sigaction(sig, nullptr, &previous[sig]);
    if (previous[sig].sa_handler == SIG_IGN)
        return;
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = handled;
    sigaction(sig, &action, nullptr);
    caught[sig] = true;
}

template <typename Visit>
static void for_each_ending_signal(Visit visit)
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
[[noreturn]] static void end_by_signal(int sig)
{
    restore_terminal();
    release_signals();
    signal(sig, SIG_DFL);
    raise(sig);
    // Not reached: the signal's default action ends the program.
    // cppcheck-suppress unreachableCode
    _exit(128 + sig);
}

void take_signal(int sig)
{
    if (caught[sig])
        end_by_signal(sig);
}

// Ctrl-Z: hand the shell a normal terminal and stop; key mode comes back on fg.
// While stopped there is nothing to undo, so every signal takes its usual course.
static void stop_here()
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
