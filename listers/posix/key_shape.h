// When the bytes read from a terminal make one whole key.
#pragma once

// True once the first got bytes of key make a whole key: a character (ASCII,
// or UTF-8 of two to four bytes), ESC alone or with one more key (Alt), or an
// escape sequence (CSI with its parameters, SS3, the Linux console's F1-F5).
// ESC alone is not: only the time that passes without more tells it from the
// start of a sequence. got is at least 1.
bool whole_key(const unsigned char* key, int got);
