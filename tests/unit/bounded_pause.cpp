/*
 * Runs wait_key_or_quit under a two-second alarm whose handler prints a message and ends the
 * process with status 1.
 */
#include "bounded_pause.h"

#include <csignal>
#include <unistd.h>

#include "wait_key_or_quit.h"

namespace {

constexpr unsigned deadline_seconds = 2;

void give_up(int)
{
    static const char message[] = "bounded_pause: the pause did not end within 2 s of the "
                                  "events that should end it\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    // A signal handler may use only async-signal-safe calls, hence write and _exit rather than
    // stdio and exit.
    _exit(1);
}

}  // namespace

void bounded_pause()
{
    signal(SIGALRM, give_up);
    alarm(deadline_seconds);
    wait_key_or_quit();
    alarm(0);
    signal(SIGALRM, SIG_DFL);
}
