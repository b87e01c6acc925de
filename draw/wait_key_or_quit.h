#pragma once

// Blocks until a key is pressed or the window is asked to close; other events
// are dropped. If SDL can no longer deliver events, the program ends with status 1.
void wait_key_or_quit();
