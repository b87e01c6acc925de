// The project's own code allocates nothing. This program is linked with
// --wrap for the C allocation functions, so that every call to them from code
// in this link (ours and the test's, not SDL's or the C library's internals)
// comes through the counters below. operator new and new[] are replaced here by
// ones that count, rather than wrapped, for their link names depend on the
// type of size_t on the machine.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "bounded_pause.h"
#include "canvas.h"
#include "draw_strip.h"
#include "grid_cursor.h"
#include "pattern_search.h"
#include "software_canvas.h"
#include "strip.h"

static bool counting;
static int allocations;

extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
char* __real_strdup(const char*);

void* __wrap_malloc(size_t n)
{
    allocations += counting;
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size)
{
    allocations += counting;
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n)
{
    allocations += counting;
    return __real_realloc(p, n);
}
char* __wrap_strdup(const char* s)
{
    allocations += counting;
    return __real_strdup(s);
}
}

void* operator new(std::size_t n)
{
    allocations += counting;
    void* p = __real_malloc(n != 0 ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n)
{
    return ::operator new(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

void start_counting()
{
    allocations = 0;
    counting = true;
}

int stop_counting()
{
    counting = false;
    return allocations;
}

TEST(NoAllocation, CountersSeeAnAllocationInThisLink)
{
    void* (*volatile allocate)(size_t) = malloc;
    start_counting();
    void* p = allocate(16);
    void* q = ::operator new(16);  // a new-expression could be optimised away
    EXPECT_EQ(stop_counting(), 2);
    ::operator delete(q);
    free(p);
}

TEST(NoAllocation, WalkingEveryStrip)
{
    Strip strip = {6, {}};
    start_counting();
    first_strip(strip);
    for (int i = 1; i < 5120 && next_strip(strip, 5); i++) {
    }
    EXPECT_EQ(stop_counting(), 0);
}

TEST(NoAllocation, PatternSearch)
{
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    start_counting();
    list_patterns();
    const int counted = stop_counting();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(sink);
    close(saved);
    EXPECT_EQ(counted, 0);
}

TEST(NoAllocation, DrawingAWholePage)
{
    make_software_canvas();
    Strip strip = {4, {}};
    start_counting();
    clear_to_white();
    reset_cursor();
    first_strip(strip);
    for (int i = 0; i < 40; i++) {
        draw_strip(strip);
        advance_cursor();
        next_strip(strip, 5);
    }
    EXPECT_EQ(stop_counting(), 0);
    EXPECT_EQ(grid_cursor[1], 610);
    free_software_canvas();
}

TEST(NoAllocation, Pause)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE), nullptr);
    SDL_Event release{}, press{};
    release.type = SDL_KEYUP;
    press.type = SDL_KEYDOWN;
    SDL_PushEvent(&release);
    SDL_PushEvent(&press);
    start_counting();
    bounded_pause();
    EXPECT_EQ(stop_counting(), 0);
    SDL_Quit();
}

}  // namespace
