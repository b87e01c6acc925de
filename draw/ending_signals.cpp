/*
 * Keeps the ending signals' dispositions in at_start across SDL's start. note_ending_signals must
 * run before restore_ending_signals, which would otherwise set null handlers.
 */
#include "ending_signals.h"

#include <csignal>

static const int ending_signals[] = {SIGINT, SIGTERM,
#ifdef SIGHUP  // not on Windows
                                     SIGHUP
#endif
};
static constexpr int ending_count = sizeof ending_signals / sizeof ending_signals[0];
static void (*at_start[ending_count])(int);

// Ends the program by sig, as its default action would have.
static void end_by_signal(int sig)
{
    // With the default back in place, raise ends the program instead of calling this handler
    // again.
    signal(sig, SIG_DFL);
    raise(sig);
}

void note_ending_signals()
{
    for (int i = 0; i < ending_count; i++) {
        // signal tells the old setting only by replacing it, so one that was not the default is
        // put straight back.
        at_start[i] = signal(ending_signals[i], end_by_signal);
        if (at_start[i] != SIG_DFL)
            signal(ending_signals[i], at_start[i]);
    }
}

void restore_ending_signals()
{
    for (int i = 0; i < ending_count; i++)
        signal(ending_signals[i], at_start[i]);
}
