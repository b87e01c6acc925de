#include "listening_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

static char folder[64];
static char file[128];
static int listener = -1;
static pid_t server = -1;  // the process that answers or stops, if any

// Takes every connection and reads what comes on it; answers as a compositor
// answers a sync (the callback's done event, then the display's delete_id), or
// with the same bytes, or closes it.
[[noreturn]] static void serve_for_ever(Listener how)
{
    const uint32_t done[6] = {2, 12u << 16, 1, 1, (12u << 16) | 1, 2};
    for (;;) {
        int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            _exit(0);
        char request[64];
        ssize_t length = read(client, request, sizeof request);
        bool failed = false;
        if (how == answering && length > 0)
            failed = write(client, done, sizeof done) < 0;
        if (how == garbling && length > 0)
            failed = write(client, request, static_cast<size_t>(length)) < 0;
        if (failed)
            _exit(1);
        close(client);
    }
}

void start_listening(const char* name, Listener how)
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
    ASSERT_EQ(listen(listener, 1), 0);
    if (how == silent)
        return;
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        if (how != shutting_down)
            serve_for_ever(how);
        usleep(100000);
        _exit(0);  // the listening socket closes with it
    }
    if (how == shutting_down) {
        close(listener);  // the server's copy is the last
        listener = -1;
    }
}

void stop_listening()
{
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = -1;
    }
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
