#include "key_shape.h"

constexpr unsigned char escape = 0x1B;

// A UTF-8 lead byte tells how many bytes the character has.
static int utf8_length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool whole_key(const unsigned char* key, int got)
{
    if (key[0] != escape)
        return got >= utf8_length(key[0]);
    if (got == 1)
        return false;
    if (key[1] == 'O')  // SS3: one final byte
        return got == 3;
    if (key[1] != '[')  // Alt and that key
        return true;
    if (got == 2)
        return false;
    if (key[2] == '[')  // the Linux console's F1-F5: ESC [ [ and a letter
        return got == 4;
    // CSI: parameter and intermediate bytes, then one final byte 0x40-0x7E.
    return key[got - 1] >= 0x40 && key[got - 1] <= 0x7E;
}
