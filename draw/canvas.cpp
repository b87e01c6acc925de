#include "canvas.h"

#include <cstdlib>

#include "hold_standard_descriptors.h"
#include "sdl_failure.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include "ending_signals.h"
#endif
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
#include <sys/un.h>

#include <cstdio>
#include <cstring>

#include "captured_messages.h"
#include "hold_x_display.h"
#include "wayland_display.h"
#endif

SDL_Surface* canvas;
Uint32 white;
Uint32 shade[6];

void attach_canvas(SDL_Surface* surface)
{
    canvas = surface;
    white = SDL_MapRGB(canvas->format, 255, 255, 255);
    for (int i = 0; i < 6; i++) {
        Uint8 grey = static_cast<Uint8>(250 - 50 * i);
        shade[i] = SDL_MapRGB(canvas->format, grey, grey, grey);
    }
}

#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
// Without a display SDL would fall back on drivers that show no window: text
// art that takes over the terminal, or an invisible screen, which no key press
// could reach. Unless SDL_VIDEODRIVER names a driver, only these are tried,
// each where the variable that names its display is set.
struct WindowDriver {
    const char* name;
    const char* display_variable;
};
static const WindowDriver window_drivers[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};

static bool is_set(const char* variable)
{
    const char* value = getenv(variable);
    return value != nullptr && *value != '\0';
}

// Classic SDL 1.2 ended at 1.2.15; sdl12-compat, on SDL2 or SDL3, calls itself
// 1.2.50 or later.
static bool classic_sdl()
{
    return SDL_Linked_Version()->patch < 50;
}

// Why the driver cannot show a window whatever its display says, or nullptr.
static const char* cannot_try(const WindowDriver& driver)
{
    if (strcmp(driver.name, "wayland") != 0)
        return nullptr;
    // Classic SDL 1.2 has no Wayland driver; sdl12-compat has SDL2's.
    if (classic_sdl())
        return "this SDL cannot show a window on Wayland: set DISPLAY to the desktop's XWayland "
               "display, or run it on sdl12-compat";
    // libwayland would say so on standard error before our own message.
    if (!wayland_socket_known())
        return "WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set";
    // SDL2 would take these for a display and die inside: asked first.
    static char why[192];
    constexpr int longest_path = sizeof(sockaddr_un::sun_path) - 1;
    int length = wayland_socket_path_length();
    if (length > longest_path) {
        snprintf(why, sizeof why,
                 "WAYLAND_DISPLAY names a socket path of %d bytes, and one can have at most %d",
                 length, longest_path);
        return why;
    }
    switch (ask_wayland_display()) {
    case wayland_hangs_up:
        snprintf(why, sizeof why, "the Wayland display %s hangs up unanswered",
                 wayland_display_name());
        return why;
    case wayland_not_wayland:
        snprintf(why, sizeof why, "WAYLAND_DISPLAY names %s, which is not a Wayland display",
                 wayland_display_name());
        return why;
    default:
        return nullptr;  // SDL says what it finds of the others
    }
}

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

static void present_in_software(const char* driver)
{
    if (classic_sdl() || strcmp(driver, "x11") != 0 || held_x_depth() != 24)
        return;
    bool users_choice = is_set("SDL_RENDER_DRIVER") || is_set("SDL_FRAMEBUFFER_ACCELERATION");
    choose_software(0, "0");
    choose_software(1, "software");
    if (!users_choice)
        choose_software(2, "/dev/null");
}

// Takes the choice back from a driver that could not start, before the next.
static void withdraw_software()
{
    for (int variable = 0; variable < 3; variable++) {
        if (software_chosen[variable])
            unsetenv(software_variables[variable]);
        software_chosen[variable] = false;
    }
}

// Holds the X display: true if it has. What Xlib says of a refusal is kept
// from the terminal, since SDL's own attempt says it again.
static bool hold_x_display_quietly()
{
    char said[512];
    begin_capturing_messages();
    bool held = hold_x_display();
    end_capturing_messages(said, sizeof said);
    return held;
}

// Initialises SDL with the driver once: true if it has, and what was written
// on standard error meanwhile in said.
static bool init_driver(const WindowDriver& driver, char* said, int size)
{
    setenv("SDL_VIDEODRIVER", driver.name, 1);
    present_in_software(driver.name);
    begin_capturing_messages();
    bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    end_capturing_messages(said, size);
    unsetenv("SDL_VIDEODRIVER");
    if (!opened)
        withdraw_software();
    return opened;
}

// Initialises SDL with the driver: nullptr once it has, else why it could not,
// or "" where SDL's failure says nothing of its own.
static const char* try_driver(const WindowDriver& driver)
{
    static char said[512];
    bool x11 = strcmp(driver.name, "x11") == 0;
    bool classic_x11 = x11 && classic_sdl();
    bool opened = false;
    for (int attempt = 1; attempt <= 5; attempt++) {
        bool held = x11 && hold_x_display_quietly();
        opened = init_driver(driver, said, sizeof said);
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
#endif

// Initialises SDL with a video driver that shows a window: nullptr once it
// has, else why no window can be shown.
static const char* init_video()
{
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
    const char* chosen = getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0') {
        const char* why = "neither DISPLAY nor WAYLAND_DISPLAY names one that answers";
        for (const WindowDriver& driver : window_drivers) {
            if (!is_set(driver.display_variable))
                continue;
            const char* reason = cannot_try(driver);
            if (reason == nullptr)
                reason = try_driver(driver);
            if (reason == nullptr)
                return nullptr;
            if (*reason != '\0')
                why = reason;
        }
        static char message[1024];
        snprintf(message, sizeof message, "no display to show a window on (%s)", why);
        return message;
    }
    if (strcmp(chosen, "x11") == 0)
        hold_x_display_quietly();
    present_in_software(chosen);
    bool opened = SDL_Init(SDL_INIT_VIDEO) == 0;
    release_x_display();
    return opened ? nullptr : SDL_GetError();
#else
    return SDL_Init(SDL_INIT_VIDEO) == 0 ? nullptr : SDL_GetError();
#endif
}

// SDL3 keeps a window of a fixed size at that size on Wayland even in a
// compositor's tile, which then cuts the picture off; a resizable one takes
// the tile's size, and sdl12-compat fits the picture to it as it does on X.
static Uint32 window_flags()
{
    Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF;
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
    char driver[16];
    if (!classic_sdl() && SDL_VideoDriverName(driver, sizeof driver) != nullptr &&
        strcmp(driver, "wayland") == 0)
        flags |= SDL_RESIZABLE;
#endif
    return flags;
}

#ifndef __EMSCRIPTEN__
// SDL 1.2 maps colours into channels of at most 8 bits; on a deeper screen
// (30-bit X) it maps every grey to 0, and the picture would be all black.
static bool has_8_bit_channels(const SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    return f->BitsPerPixel == 32 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
}
#endif

void open_canvas(const char* program)
{
    hold_standard_descriptors();
    name_program(program);
#ifndef __EMSCRIPTEN__
    note_ending_signals();
#endif
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // sdl12-compat fits the picture to whatever size the desktop gives the
    // window, smoothing it unless told otherwise: outlines would turn grey and
    // colours the picture does not have appear. A choice of the user's stays.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
#endif
#if !defined(_WIN32) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__)
    // The program's own line is the only one it writes when no window can be
    // shown or the display goes away: SDL3 (under sdl2-compat) logs its own
    // errors, and Mesa, which SDL2 and SDL3 load, its own; SDL's error text
    // still reaches the program's line. And on Wayland, SDL3 under sdl2-compat
    // would show the picture at one pixel per output pixel, half its size on a
    // scale-2 output, where SDL2 and SDL3's own default double it. A choice of
    // the user's stays, as before.
    setenv("SDL_LOGGING", "*=quiet", 0);
    setenv("MESA_LOG", "null", 0);
    setenv("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", 0);
#endif
    if (const char* why = init_video())
        fail_because("cannot open an 800x600 window", why);
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 32, window_flags());
    if (screen == nullptr)
        fail_with_sdl_error("cannot open an 800x600 window");
#ifndef __EMSCRIPTEN__  // a page's canvas is 8-bit RGBA; Emscripten leaves the loss unset
    if (!has_8_bit_channels(screen)) {
        SDL_SetError("it has %d bits per pixel and %d a colour channel, the pictures need 32 and "
                     "8 (24-bit colour)",
                     screen->format->BitsPerPixel, 8 - static_cast<Sint8>(screen->format->Rloss));
        fail_with_sdl_error("cannot draw on this screen");
    }
    restore_ending_signals();
#endif
    attach_canvas(screen);
    clear_to_white();
}

void close_canvas()
{
#ifndef _WIN32
    SDL_Quit();
#endif
#ifdef __EMSCRIPTEN__
    emscripten_force_exit(EXIT_SUCCESS);
#endif
}
