#include "listening_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

static char folder[64];
static char file[128];
static int listener = -1;

void start_listening(const char* name)
{
    snprintf(folder, sizeof folder, "/tmp/strips-socket-XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", folder, name);
    snprintf(file, sizeof file, "%s", address.sun_path);
    listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
}

void stop_listening()
{
    if (listener >= 0)
        close(listener);
    listener = -1;
}

void remove_socket()
{
    stop_listening();
    unlink(file);
    rmdir(folder);
}

const char* socket_folder()
{
    return folder;
}

const char* socket_file()
{
    return file;
}
