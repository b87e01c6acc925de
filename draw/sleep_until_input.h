#pragma once

// Sleeps until the display has sent something that SDL's next poll for events
// may turn into an event, without waking in between. False where there is no
// connection to sleep on (no X display), and SDL's own wait must serve.
bool sleep_until_input();
