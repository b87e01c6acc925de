// Signals during a lister's key wait. While it waits, the signals it catches
// are let in only inside wait_for, and their handlers only take note: what a
// signal asks for is done by act_on_signals, with the terminal put back first.
#pragma once

// Catches every signal whose default action ends the program, unless it was
// ignored at the start, and Ctrl-Z's SIGTSTP; blocks them outside wait_for.
void catch_signals();

// Gives every signal back what it had, and the signal mask we were started with.
void release_signals();

// Ends the program for an ending signal that came, after putting the terminal
// back; for Ctrl-Z, hands the shell a normal terminal, stops, and on continue
// catches the signals again.
void act_on_signals();

// Acts as the signal sig would have on arrival: unless it was ignored at
// the start, puts the terminal back and ends the program by sig.
void take_signal(int sig);

enum Wait { readable, timed_out, interrupted, hung_up };

// Waits up to timeout_ms (for ever when negative) for input on standard
// input, with the caught signals let in; with watch false, only for a signal
// or the time-out.
Wait wait_for(bool watch, long long timeout_ms);
