// The pause when SDL_WaitEvent fails: this program's own SDL_WaitEvent takes the
// place of SDL's and fails every time, filling no event.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include "wait_key_or_quit.h"

static int wait_calls;

extern "C" int SDL_WaitEvent(SDL_Event*)
{
    wait_calls++;
    SDL_SetError("no events today (call %d)", wait_calls);
    return 0;
}

TEST(PauseFailure, FailingWaitEndsTheProgramAfterOneCall)
{
    EXPECT_EXIT(
        {
            alarm(10);  // a pause that spins dies of the alarm instead
            wait_key_or_quit();
            exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^strips: cannot wait for events: no events today \\(call 1\\)\n$");
}
