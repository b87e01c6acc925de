// Makes a failed write to standard output a failure of the program.
#pragma once

// Flushes standard output. If anything written could not be delivered, says so
// on standard error and ends the program with status 1; a reader that went away
// (a closed pipe) ends it quietly with the same status.
void finish_output(const char* program);
