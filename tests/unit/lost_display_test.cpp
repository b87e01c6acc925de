// A close request in the pause, as SDL2 reports a Wayland compositor that has
// gone away: this program's SDL_WaitEvent and SDL_VideoDriverName take the
// place of SDL's, with a close request and the driver that each case names.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "listening_socket.h"
#include "wait_key_or_quit.h"

static const char* driver = "wayland";

extern "C" int SDL_WaitEvent(SDL_Event* event)
{
    *event = {};
    event->type = SDL_QUIT;
    return 1;
}

extern "C" char* SDL_VideoDriverName(char* name, int size)
{
    snprintf(name, static_cast<size_t>(size), "%s", driver);
    return name;
}

class LostDisplay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        start_listening("wayland-3", answering);
        setenv("XDG_RUNTIME_DIR", socket_folder(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-3", 1);
        alarm(10);  // a pause that does not return dies of the alarm instead
    }
    void TearDown() override
    {
        alarm(0);
        remove_socket();
        driver = "wayland";
    }
};

TEST_F(LostDisplay, CloseRequestWhileTheCompositorAnswersEndsThePause)
{
    wait_key_or_quit();
}

TEST_F(LostDisplay, CloseRequestAfterTheCompositorWentAwayEndsTheProgram)
{
    for (bool file_left : {true, false}) {
        SCOPED_TRACE(file_left ? "crashed" : "quit");
        stop_listening();
        if (!file_left)
            unlink(socket_file());
        EXPECT_EXIT(wait_key_or_quit(), ::testing::ExitedWithCode(1),
                    "^strips: lost the display: the Wayland display wayland-3 no longer "
                    "answers\n$");
    }
}

TEST_F(LostDisplay, OnXACloseRequestIsOneWhateverWaylandSays)
{
    driver = "x11";
    stop_listening();
    wait_key_or_quit();
}
