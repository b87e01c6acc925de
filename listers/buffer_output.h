// Standard output in whole blocks, wherever it goes.
#pragma once

// Gives standard output a full buffer of our own. Left to itself, stdio writes
// a terminal a line at a time and the Windows C run time a console at every
// call, which makes a listing many times slower to reach the screen. Where
// standard output or error is a descriptor that does not block (a pipe made
// so by whoever made it, a terminal left so by an earlier program), what does
// not fit at once waits for room instead of being lost. Call it before
// anything is written; finish_output flushes what is left.
void buffer_output();
