// The terminal on standard input while a lister waits for its key: where the
// program stands on it, and key mode entered and left.
#pragma once

enum Standing { gone, background, foreground };

// Only the foreground may change the terminal. A terminal that is not our
// controlling one knows no foreground: we may use it as it is.
Standing standing();

// Echo, line editing and flow control off, and reads that never block. On a
// terminal that cannot signal us, the interrupt and quit keys are read too.
void enter_key_mode();

// Puts the terminal back as we found it, if we changed it and it is ours to change.
void restore_terminal();

// The signal that a byte read in key mode stands for: SIGINT or SIGQUIT for
// the terminal's interrupt and quit keys where it cannot send them itself,
// otherwise 0.
int signal_of_byte(unsigned char byte);
