// The key read on a Windows console.
#include <conio.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "read_key.h"

// What is typed ahead or pasted with the key is over once the console has been
// quiet this long; a stream that never stops is given up on after the most.
constexpr ULONGLONG paste_quiet_ms = 100;
constexpr ULONGLONG paste_most_ms = 2000;

// Arrow and function keys arrive as a prefix (0 or 0xE0) and a second code.
static void take_key()
{
    int c = _getch();
    if (c == 0 || c == 0xE0)
        _getch();
}

// Drops what was typed ahead or pasted with the key, so that none of it
// reaches the command prompt.
static void discard_typed_ahead()
{
    ULONGLONG end = GetTickCount64() + paste_most_ms;
    ULONGLONG last = GetTickCount64();
    for (ULONGLONG now = last; now < end && now - last < paste_quiet_ms; now = GetTickCount64()) {
        if (_kbhit()) {
            _getch();
            last = now;
        } else {
            Sleep(10);
        }
    }
}

void read_key()
{
    // A listing that went to a file or a pipe is on nobody's screen.
    if (!_isatty(_fileno(stdout)))
        return;
    if (!_isatty(_fileno(stdin))) {
        char c;
        _read(_fileno(stdin), &c, 1);
        return;
    }
    take_key();
    discard_typed_ahead();
}
