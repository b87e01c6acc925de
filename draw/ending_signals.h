// SDL turns SIGINT and SIGTERM into a quit request, which a pause takes for a
// key: Ctrl-C would only turn a page, and kill would end a viewer as if all had
// gone well. The viewers give these signals back their usual meaning.
#pragma once

// Before SDL starts: notes what the signals are set to (ignored, in a
// background job of a non-interactive shell, or their default).
void note_ending_signals();

// After SDL has started: sets them back to that.
void restore_ending_signals();
