// SDL2 and SDL3 under sdl12-compat shown the picture in software on X.
#include <cstring>

#include "hold_x_display.h"
#include "linux_video.h"

// sdl12-compat has SDL2 show the software surface through OpenGL, which
// without a GPU loads Mesa's software rasteriser: a hundred megabytes and
// dozens of threads to copy a picture. On a 24-bit X screen, SDL's own
// software path shows the same pixels at a tenth of the cost (on a deeper
// one, SDL3's takes the picture for HDR and pales it). Later sdl12-compat
// makes the window an OpenGL one all the same wherever SDL's first renderer is
// OpenGL's, and a plain one when no OpenGL can be loaded: no file is less of a
// library than /dev/null. A choice of the user's stays, and either variable of
// rendering is one. Chosen before SDL starts, as SDL3 reads the environment
// once, with the display held to see its depth.
static const char* const software_variables[] = {"SDL_FRAMEBUFFER_ACCELERATION",
                                                 "SDL_RENDER_DRIVER", "SDL_OPENGL_LIBRARY"};
static bool software_chosen[3];

static void choose_software(int variable, const char* value)
{
    if (is_set(software_variables[variable]))
        return;
    setenv(software_variables[variable], value, 1);
    software_chosen[variable] = true;
}

void present_in_software(const char* driver)
{
    if (classic_sdl() || strcmp(driver, "x11") != 0 || held_x_depth() != 24)
        return;
    bool users_choice = is_set("SDL_RENDER_DRIVER") || is_set("SDL_FRAMEBUFFER_ACCELERATION");
    choose_software(0, "0");
    choose_software(1, "software");
    if (!users_choice)
        choose_software(2, "/dev/null");
}

void withdraw_software()
{
    for (int variable = 0; variable < 3; variable++) {
        if (software_chosen[variable])
            unsetenv(software_variables[variable]);
        software_chosen[variable] = false;
    }
}
