// SDL started with one video driver, and what it said meanwhile.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "captured_messages.h"
#include "free_descriptors.h"
#include "hold_x_display.h"
#include "linux_video.h"
#include "lost_x_display.h"
#include "opengl_threads.h"
#include "refused_x_request.h"

bool hold_x_display_quietly()
{
    char said[512];
    begin_capturing_messages();
    bool held = hold_x_display();
    end_capturing_messages(said, sizeof said);
    return held;
}

// Initialises SDL with the driver once: true if it has, and what was written
// on standard error meanwhile in said, if it was kept.
static bool init_driver(const char* driver, char* said, int size, bool keep)
{
    setenv("SDL_VIDEODRIVER", driver, 1);
    present_in_software(driver);
    refuse_opengl_without_threads();
    said[0] = '\0';
    if (keep)
        begin_capturing_messages();
    bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (keep)
        end_capturing_messages(said, size);
    unsetenv("SDL_VIDEODRIVER");
    if (!opened)
        withdraw_software();
    return opened;
}

const char* try_driver(const char* driver)
{
    static char said[512];
    bool x11 = strcmp(driver, "x11") == 0;
    bool classic_x11 = x11 && classic_sdl();
    bool opened = false;
    if (x11) {
        watch_for_lost_x_display();
        watch_for_refused_x_requests();
    }
    // Where too few are free, SDL starts as it would alone.
    bool spare = descriptors_to_spare();
    for (int attempt = 1; attempt <= 5; attempt++) {
        bool held = x11 && spare && hold_x_display_quietly();
        opened = init_driver(driver, said, sizeof said, spare);
        release_x_display();
        // Held, the server could not reset under SDL: its failure stands.
        if (opened || held || !classic_x11 || said[0] != '\0')
            break;
        SDL_Delay(50);  // a reset under way, or no server at all
    }
    if (opened) {
        if (said[0] != '\0')
            fprintf(stderr, "%s\n", said);  // not ours to keep
        return nullptr;
    }
    if (!spare) {
        static char why[128];
        snprintf(why, sizeof why,
                 "too many open files: %d of the %d descriptors that ulimit -n allows are free",
                 free_descriptors(), descriptor_limit());
        return why;
    }
    if (said[0] == '\0' || !x11)
        return "";
    // Xlib has printed the server's reason for refusing us.
    static char refusal[768];
    snprintf(refusal, sizeof refusal,
             "the X display %s refused the connection: %s; check XAUTHORITY, or that xhost "
             "lets this user in",
             getenv("DISPLAY"), said);
    return refusal;
}
