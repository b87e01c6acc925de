#include "wayland_display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

bool wayland_display_answers()
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (!socket_path(address))
        return false;
    // Without blocking: a compositor that has stopped taking connections
    // would otherwise hold the program here for ever.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;  // no way to tell: take it as there
    bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                   errno == EAGAIN || errno == EINPROGRESS;
    close(fd);
    return answers;
}
