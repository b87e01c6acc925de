#include "opengl_threads.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "linux_video.h"
#include "sdl_failure.h"

static bool is(const char* variable, const char* value)
{
    const char* set = getenv(variable);
    return set != nullptr && strcmp(set, value) == 0;
}

// Whether SDL will draw through OpenGL: sdl12-compat does, unless OpenGL
// cannot be loaded or its own software path was chosen (by us, on a 24-bit X
// screen, or by the user); asked to accelerate, it makes an OpenGL context
// all the same.
static bool draws_through_opengl()
{
    bool accelerated = is_set("SDL_FRAMEBUFFER_ACCELERATION") &&
                       !is("SDL_FRAMEBUFFER_ACCELERATION", "0") &&
                       !is("SDL_FRAMEBUFFER_ACCELERATION", "false");
    return !classic_sdl() && !is("SDL_OPENGL_LIBRARY", "/dev/null") &&
           (accelerated || !is("SDL_RENDER_DRIVER", "software"));
}

// The value of a field ("Uid:", "Threads:", "CapEff:") of a /proc status file,
// as a number in that base; -1 where there is none.
static long long status_field(const char* path, const char* field, int base)
{
    FILE* status = fopen(path, "re");
    if (status == nullptr)
        return -1;
    char line[256];
    long long value = -1;
    size_t length = strlen(field);
    while (value < 0 && fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, field, length) == 0)
            value = strtoll(line + length, nullptr, base);
    fclose(status);
    return value;
}

// The limit binds neither root nor a process with CAP_SYS_ADMIN (21) or
// CAP_SYS_RESOURCE (24).
static bool bound_by_process_limit()
{
    long long capabilities = status_field("/proc/self/status", "CapEff:", 16);
    return getuid() != 0 && (capabilities < 0 || (capabilities & (1LL << 21 | 1LL << 24)) == 0);
}

// The threads of this user's processes, all of which the limit counts.
static long long threads_of_user()
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    long long threads = 0;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        char path[sizeof entry->d_name + 16];
        snprintf(path, sizeof path, "/proc/%s/status", entry->d_name);
        if (status_field(path, "Uid:", 10) == static_cast<long long>(getuid()))
            threads += status_field(path, "Threads:", 10);
    }
    closedir(proc);
    return threads;
}

void refuse_opengl_without_threads()
{
    const char* asked = getenv("LP_NUM_THREADS");
    long long wanted = asked != nullptr ? strtoll(asked, nullptr, 10) : 0;
    rlimit limit{};
    if (wanted <= 0 || !draws_through_opengl() || getrlimit(RLIMIT_NPROC, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY || !bound_by_process_limit())
        return;
    long long threads = threads_of_user();
    long long left = static_cast<long long>(limit.rlim_cur) - threads;
    if (threads < 0 || left >= wanted)
        return;
    static char why[256];
    snprintf(why, sizeof why,
             "OpenGL cannot start its threads (LP_NUM_THREADS asks for %lld, and ulimit -u "
             "leaves this user %lld more); unset LP_NUM_THREADS, or set it to 0",
             wanted, left < 0 ? 0 : left);
    fail_because("cannot open an 800x600 window", why);
}
