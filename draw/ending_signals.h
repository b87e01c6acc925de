// SDL turns SIGINT and SIGTERM into a quit request, which a pause takes for a
// key: Ctrl-C would only turn a page, and kill would end a viewer as if all had
// gone well; and while the window is being opened, against a display that never
// answers, SDL2 would swallow them. The viewers keep these signals' usual meaning.
#pragma once

// Before SDL starts: notes what the signals are set to (ignored, in a
// background job of a non-interactive shell, or their default), and has each
// left at its default end the program by that signal from here on. SDL takes
// a signal only where it finds the default, so it leaves them to us.
void note_ending_signals();

// After SDL has started: sets them back to what they were at the start.
void restore_ending_signals();
