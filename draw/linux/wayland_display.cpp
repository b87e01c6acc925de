#include "wayland_display.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// How long a compositor may take to answer before it is taken as there.
constexpr int answer_milliseconds = 1000;

static bool is_set(const char* value)
{
    return value != nullptr && *value != '\0';
}

const char* wayland_display_name()
{
    const char* name = getenv("WAYLAND_DISPLAY");
    return is_set(name) ? name : "wayland-0";
}

// Writes the socket's path into address, as much of it as fits; its whole
// length, or -1 when it cannot be found: the display's name if it is
// absolute, else in XDG_RUNTIME_DIR.
static int socket_path(sockaddr_un& address)
{
    const char* name = wayland_display_name();
    const char* folder = getenv("XDG_RUNTIME_DIR");
    if (name[0] == '/')
        return snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
    if (is_set(folder))
        return snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", folder, name);
    return -1;
}

bool wayland_socket_known()
{
    sockaddr_un address = {};
    return socket_path(address) >= 0;
}

int wayland_socket_path_length()
{
    sockaddr_un address = {};
    return socket_path(address);
}

// Asks the compositor on a new connection to answer a wl_display.sync, and
// says how it answered. One that is shutting down may still take the
// connection into its queue and then drop it unanswered; a live one answers at
// once, with the callback's done event. Without blocking: one that has
// stopped taking connections would otherwise hold the program here.
static WaylandAnswer answer_to_sync(int fd, const sockaddr_un& address)
{
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EAGAIN ? wayland_slow : wayland_absent;
    // Object 1, the display; request 0, sync, 12 bytes long; new object 2.
    const uint32_t sync[3] = {1, 12u << 16, 2};
    if (send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
        return wayland_hangs_up;
    pollfd reply = {fd, POLLIN, 0};
    if (poll(&reply, 1, answer_milliseconds) == 0)
        return wayland_slow;
    uint32_t answer[2];
    ssize_t length = recv(fd, answer, sizeof answer, 0);
    if (length <= 0)
        return wayland_hangs_up;
    // Object 2, the callback; event 0, done, 12 bytes long.
    if (length != static_cast<ssize_t>(sizeof answer) || answer[0] != 2 || answer[1] != 12u << 16)
        return wayland_not_wayland;
    return wayland_answers;
}

WaylandAnswer ask_wayland_display()
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    int length = socket_path(address);
    if (length < 0 || length >= static_cast<int>(sizeof address.sun_path))
        return wayland_absent;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return wayland_slow;  // no way to tell: take it as there
    WaylandAnswer answer = answer_to_sync(fd, address);
    close(fd);
    return answer;
}

bool wayland_display_answers()
{
    WaylandAnswer answer = ask_wayland_display();
    return answer == wayland_answers || answer == wayland_slow || answer == wayland_not_wayland;
}
