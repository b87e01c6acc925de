// The single-key read that ends both listers.
#pragma once

// Waits for one key press on the console, without echo and without Enter, and
// discards it; a key that sends several bytes counts as one. Without a console
// it consumes at most one byte of standard input and returns at end of input.
// On a page, where the return from main is lost after a pause, it ends the
// program once the key is pressed.
void read_key();
