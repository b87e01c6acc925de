#pragma once

// Blocks until a key is pressed or the window is asked to close; other events
// are dropped, and so is a modifier key pressed alone. When the window needs its
// picture again, presents the canvas unchanged. If SDL can no longer deliver
// events, the program ends with status 1.
void wait_key_or_quit();
