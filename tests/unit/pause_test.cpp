// The pause under SDL's dummy video driver, with events pushed onto SDL's queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "bounded_pause.h"
#include "canvas.h"

namespace {

// SDL_Event is a union whose members each begin with the type, so e.type and e.key.type name the
// same byte. The state follows the type, so a press and its release agree in both fields; the rest
// stays zero.
SDL_Event key_event(Uint8 type, SDLKey sym)
{
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event mouse_motion()
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = 40;
    e.motion.y = 30;
    return e;
}

SDL_Event mouse_button(Uint8 type)
{
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event of_type(Uint8 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// Pumps first, so that events the driver still holds are counted too, then peeks, which leaves the
// queue as it was. The count stops at 64, the size of the array.
int queued()
{
    SDL_PumpEvents();
    SDL_Event events[64];
    return SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

// Peeks at the front event without pumping or removing it; an empty queue gives 0.
Uint8 next_type()
{
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 1 ? e.type : 0;
}

class Pause : public ::testing::Test {
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_Surface* screen = SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        attach_canvas(screen);  // an expose event presents it again
        // Starting the video mode may queue events of its own. They are drained here, because the
        // tests compare exact counts of what is left.
        SDL_Event drop;
        while (SDL_PollEvent(&drop)) {
        }
    }
    void TearDown() override
    {
        SDL_Quit();
    }

    // A failed ASSERT returns from this helper only, so the test that called it runs on.
    void push(SDL_Event e)
    {
        ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
    }
};

TEST_F(Pause, OtherEventsAreConsumedAndAKeyPressEndsIt)
{
    push(key_event(SDL_KEYUP, SDLK_a));
    push(mouse_motion());
    push(mouse_button(SDL_MOUSEBUTTONDOWN));
    push(mouse_button(SDL_MOUSEBUTTONUP));
    push(of_type(SDL_ACTIVEEVENT));
    push(of_type(SDL_VIDEOEXPOSE));
    push(of_type(SDL_VIDEORESIZE));
    // Modifier and lock keys alone: often the start of a window manager's gesture.
    for (SDLKey modifier : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT,
                            SDLK_LMETA, SDLK_RMETA, SDLK_LSUPER, SDLK_RSUPER, SDLK_MODE,
                            SDLK_CAPSLOCK, SDLK_NUMLOCK, SDLK_SCROLLOCK})
        push(key_event(SDL_KEYDOWN, modifier));
    push(key_event(SDL_KEYDOWN, SDLK_SPACE));
    push(key_event(SDL_KEYDOWN, SDLK_b));  // not reached: one press ends the pause
    // Of 23 events pushed, 22 go: seven that are no key press, fourteen modifier or lock keys, and
    // the space.
    bounded_pause();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(next_type(), SDL_KEYDOWN);
}

TEST_F(Pause, KeysThatAreNoModifiersEndIt)
{
    for (SDLKey key : {SDLK_a, SDLK_ESCAPE, SDLK_RETURN, SDLK_F1, SDLK_COMPOSE, SDLK_UNKNOWN}) {
        push(key_event(SDL_KEYDOWN, key));
        bounded_pause();
        EXPECT_EQ(queued(), 0) << "key " << key;
    }
}

TEST_F(Pause, QuitRequestEndsIt)
{
    push(mouse_motion());
    push(of_type(SDL_QUIT));
    push(key_event(SDL_KEYDOWN, SDLK_b));
    // Had the quit request been skipped like the motion before it, the pause would have gone on to
    // take the key press and left nothing queued.
    bounded_pause();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(next_type(), SDL_KEYDOWN);
}

TEST_F(Pause, ReleaseOfTheEndingKeyIsDroppedByTheNextPause)
{
    push(key_event(SDL_KEYDOWN, SDLK_a));
    push(key_event(SDL_KEYUP, SDLK_a));
    push(key_event(SDL_KEYDOWN, SDLK_b));
    push(key_event(SDL_KEYUP, SDLK_b));
    // The first pause takes one event of four, the press of a. The second takes the release of a
    // and the press of b, leaving one; ending on the release would leave two.
    bounded_pause();
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(next_type(), SDL_KEYUP);
    bounded_pause();
    EXPECT_EQ(queued(), 1) << "the second pause ended on a key release";
}

}  // namespace
