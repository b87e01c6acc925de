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

// The socket's path: the display's name if it is absolute, else in
// XDG_RUNTIME_DIR. False when there is none or it does not fit.
static bool socket_path(sockaddr_un& address)
{
    const char* name = wayland_display_name();
    const char* folder = getenv("XDG_RUNTIME_DIR");
    int length;
    if (name[0] == '/')
        length = snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
    else if (is_set(folder))
        length = snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", folder, name);
    else
        return false;
    return length > 0 && static_cast<size_t>(length) < sizeof address.sun_path;
}

bool wayland_socket_known()
{
    sockaddr_un address = {};
    return socket_path(address);
}

// Asks the compositor on a new connection to answer a wl_display.sync.
// One that is shutting down may still take the connection into its queue and
// then drop it unanswered; a live one answers at once. Without blocking: one
// that has stopped taking connections would otherwise hold the program here.
static bool answers_sync(int fd, const sockaddr_un& address)
{
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return errno == EAGAIN;  // its queue is full: it is there
    // Object 1, the display; request 0, sync, 12 bytes long; new object 2.
    const uint32_t sync[3] = {1, 12u << 16, 2};
    if (send(fd, sync, sizeof sync, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sync))
        return false;
    pollfd reply = {fd, POLLIN, 0};
    if (poll(&reply, 1, answer_milliseconds) == 0)
        return true;  // slow, but there
    char answer[64];
    return recv(fd, answer, sizeof answer, 0) > 0;
}

bool wayland_display_answers()
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (!socket_path(address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;  // no way to tell: take it as there
    bool answers = answers_sync(fd, address);
    close(fd);
    return answers;
}
