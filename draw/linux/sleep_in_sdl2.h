// The pause's sleep where SDL 1.2 is sdl12-compat and the window is not on X.
#pragma once

// Sleeps until SDL2 (or SDL3 under sdl2-compat) has an event that SDL 1.2's
// next poll will take: false where SDL2 is not loaded, or cannot wait.
bool sleep_in_sdl2();
