// How a graphical program ends when SDL cannot do what it needs.
#pragma once

// Sets the name that failure messages start with.
void name_program(const char* program);

// Writes "program: what: SDL's error text" to standard error, shuts SDL down
// and ends the program with status 1.
[[noreturn]] void fail_with_sdl_error(const char* what);

// The same with why in place of SDL's error text, which SDL 1.2 would cut
// short where it holds a longer text.
[[noreturn]] void fail_because(const char* what, const char* why);

// Writes "program: what: why" to standard error, and only that: for a
// failure whose end is another's (a library's that ends the program).
void say_failure(const char* what, const char* why);
