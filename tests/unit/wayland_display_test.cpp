// Where the Wayland display is found, and whether it answers, from the
// environment as libwayland reads it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "listening_socket.h"
#include "wayland_display.h"

static void set_or_unset(const char* variable, const char* value)
{
    if (value == nullptr)
        unsetenv(variable);
    else
        setenv(variable, value, 1);
}

struct Environment {
    const char* wayland_display;
    const char* xdg_runtime_dir;
    const char* name;  // as the messages give it
    int path_length;   // -1: nowhere to look
};

TEST(WaylandSocket, IsFoundWhereLibwaylandLooks)
{
    const std::string too_long(120, 'w');
    // A socket's path holds 107 characters and the closing zero.
    const std::string longest = "/" + std::string(106, 'w');
    const std::string one_more = longest + "w";
    const Environment cases[] = {
        {"wayland-1", "/run/user/1000", "wayland-1", 24},
        {"wayland-1", nullptr, "wayland-1", -1},
        {"wayland-1", "", "wayland-1", -1},
        {"/run/user/1000/wayland-1", nullptr, "/run/user/1000/wayland-1", 24},
        {nullptr, "/run/user/1000", "wayland-0", 24},
        {"", "/run/user/1000", "wayland-0", 24},
        {nullptr, nullptr, "wayland-0", -1},
        {too_long.c_str(), "/run", too_long.c_str(), 125},  // no socket path holds it
        {longest.c_str(), nullptr, longest.c_str(), 107},
        {one_more.c_str(), nullptr, one_more.c_str(), 108},
    };
    for (const Environment& c : cases) {
        set_or_unset("WAYLAND_DISPLAY", c.wayland_display);
        set_or_unset("XDG_RUNTIME_DIR", c.xdg_runtime_dir);
        SCOPED_TRACE(std::string("WAYLAND_DISPLAY=") +
                     (c.wayland_display ? c.wayland_display : "(unset)") +
                     " XDG_RUNTIME_DIR=" + (c.xdg_runtime_dir ? c.xdg_runtime_dir : "(unset)"));
        EXPECT_STREQ(wayland_display_name(), c.name);
        EXPECT_EQ(wayland_socket_known(), c.path_length >= 0);
        EXPECT_EQ(wayland_socket_path_length(), c.path_length);
    }
}

TEST(WaylandDisplay, AnswersOnlyWhileItsCompositorListens)
{
    start_listening("wayland-7", answering);
    setenv("WAYLAND_DISPLAY", "wayland-7", 1);
    setenv("XDG_RUNTIME_DIR", socket_folder(), 1);
    EXPECT_TRUE(wayland_display_answers());
    setenv("WAYLAND_DISPLAY", socket_file(), 1);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(wayland_display_answers()) << "named by its absolute path";

    stop_listening();  // crashed: the file stays
    EXPECT_FALSE(wayland_display_answers());
    remove_socket();  // quit: the file is gone
    EXPECT_FALSE(wayland_display_answers());
    setenv("WAYLAND_DISPLAY", "wayland-7", 1);
    EXPECT_FALSE(wayland_display_answers()) << "nowhere to look";
}

TEST(WaylandDisplay, ItsAnswerToASyncTellsWhatListens)
{
    const struct {
        Listener how;
        WaylandAnswer answer;
    } cases[] = {{answering, wayland_answers},
                 {garbling, wayland_not_wayland},
                 {hanging_up, wayland_hangs_up},
                 {silent, wayland_slow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        start_listening("wayland-5", c.how);
        setenv("WAYLAND_DISPLAY", socket_file(), 1);
        alarm(10);
        EXPECT_EQ(ask_wayland_display(), c.answer);
        alarm(0);
        stop_listening();
        EXPECT_EQ(ask_wayland_display(), wayland_absent) << "a crashed one's file left behind";
        remove_socket();
        EXPECT_EQ(ask_wayland_display(), wayland_absent) << "no file";
    }
}

// The compositor has dropped its clients, SDL2 has reported that, and the
// listening socket is still there for a moment: it must not count.
TEST(WaylandDisplay, ACompositorShuttingDownDoesNotAnswer)
{
    for (Listener how : {shutting_down, hanging_up}) {
        SCOPED_TRACE(how == shutting_down ? "stops listening" : "hangs up");
        start_listening("wayland-6", how);
        setenv("WAYLAND_DISPLAY", socket_file(), 1);
        alarm(10);
        EXPECT_FALSE(wayland_display_answers());
        alarm(0);
        remove_socket();
    }
}

// connect, wrapped for this test program: what after_connect does, while it is
// set, comes between the probe's connection and its request.
static void (*after_connect)();
extern "C" int __real_connect(int fd, const sockaddr* address, socklen_t length);
extern "C" int __wrap_connect(int fd, const sockaddr* address, socklen_t length)
{
    int connected = __real_connect(fd, address, length);
    if (connected == 0 && after_connect != nullptr)
        after_connect();
    return connected;
}

// A compositor that quits just after it took the connection into its queue:
// the request meets a connection closed at the other end, which would end
// the viewer by SIGPIPE, silently, instead of its line.
TEST(WaylandDisplay, ACompositorGoneBeforeTheRequestHangsUpWithoutASignal)
{
    start_listening("wayland-4", silent);
    setenv("WAYLAND_DISPLAY", socket_file(), 1);
    signal(SIGPIPE, SIG_DFL);
    after_connect = stop_listening;
    alarm(10);
    WaylandAnswer answer = ask_wayland_display();
    alarm(0);
    after_connect = nullptr;
    EXPECT_EQ(answer, wayland_hangs_up);
    remove_socket();
}

TEST(WaylandDisplay, ACompositorThatTakesNoConnectionsDoesNotHoldIt)
{
    start_listening("wayland-9", silent);
    setenv("WAYLAND_DISPLAY", socket_file(), 1);
    alarm(10);                   // a wait that does not end dies of the alarm instead
    for (int i = 0; i < 3; i++)  // past its queue
        EXPECT_TRUE(wayland_display_answers()) << "asked " << i + 1 << " times";
    alarm(0);
    remove_socket();
}

TEST(WaylandDisplay, AskingAgainAndAgainKeepsNoDescriptor)
{
    start_listening("wayland-8", silent);
    stop_listening();
    setenv("WAYLAND_DISPLAY", socket_file(), 1);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = 32;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    int answered = 0;
    for (int i = 0; i < 100; i++)
        answered += wayland_display_answers();
    setrlimit(RLIMIT_NOFILE, &saved);
    remove_socket();
    EXPECT_EQ(answered, 0);
}
