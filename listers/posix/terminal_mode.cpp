#include "terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

static termios saved_mode;  // the terminal as we found it in the foreground
static termios key_mode;    // the same without echo, line editing or flow control
static bool mode_saved;
static bool uncontrolled;  // not our controlling terminal: it sends us no signals

Standing standing()
{
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    if (owner == getpgrp())
        return foreground;
    if (owner != -1)
        return background;
    return errno == ENOTTY ? foreground : gone;
}

// Saved the first time we are in the foreground, not at the start: a lister
// started in the background would otherwise keep the shell's own line mode.
static void save_mode()
{
    tcgetattr(STDIN_FILENO, &saved_mode);
    uncontrolled = tcgetpgrp(STDIN_FILENO) == -1 && errno == ENOTTY;
    key_mode = saved_mode;
    key_mode.c_lflag &= ~(ICANON | ECHO);
    if (uncontrolled)
        key_mode.c_lflag &= ~ISIG;  // the keys reach us as bytes instead
    key_mode.c_iflag &= ~IXON;      // Ctrl-S and Ctrl-Q are keys too
    key_mode.c_cc[VMIN] = 0;        // reads never block: we wait in ppoll
    key_mode.c_cc[VTIME] = 0;
    mode_saved = true;
}

void enter_key_mode()
{
    if (!mode_saved)
        save_mode();
    tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
}

void restore_terminal()
{
    if (mode_saved && standing() == foreground)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

static bool is_key(unsigned char byte, int index)
{
    return saved_mode.c_cc[index] != _POSIX_VDISABLE && byte == saved_mode.c_cc[index];
}

int signal_of_byte(unsigned char byte)
{
    if (!uncontrolled || (saved_mode.c_lflag & ISIG) == 0)
        return 0;
    if (is_key(byte, VINTR))
        return SIGINT;
    if (is_key(byte, VQUIT))
        return SIGQUIT;
    return 0;
}
