#include "sleep_until_input.h"

#include <windows.h>

bool sleep_until_input()
{
    // Wakes for any message that reaches the thread's queue after SDL's poll
    // emptied it; SDL's window driver takes its keys from those messages too.
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) != WAIT_FAILED;
}
