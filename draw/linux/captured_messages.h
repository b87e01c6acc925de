// What libraries write on standard error while they are asked one thing.
#pragma once

// From here on, what is written on standard error is kept instead: Xlib
// prints an X server's refusal there itself, before SDL reports a failure.
void begin_capturing_messages();

// Puts standard error back and copies what was written meanwhile into text,
// its lines joined into one by "; ", at most size bytes with the closing zero.
void end_capturing_messages(char* text, int size);
