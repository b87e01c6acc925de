// Makes a failed write to standard output a failure of the program.
#pragma once

// Takes the result of a printf to standard output; the first that failed is
// remembered with the system's reason, which stdio may no longer know at the end.
void note_write(int printed);

// Flushes standard output. If anything written could not be delivered, says so
// on standard error with the reason of the first failed write and ends the
// program with status 1; a reader that went away (a closed pipe) ends it
// quietly with the same status.
void finish_output(const char* program);
