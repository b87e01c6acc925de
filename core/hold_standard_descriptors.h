#pragma once

// Opens /dev/null on each of standard input, output and error that was closed
// at start, so that no file or connection the program opens later takes its
// number, and a message meant for standard error cannot land in a display's
// connection. Each is opened the other way round (input for writing, output
// and error for reading): every use of it fails as it did while it was closed.
void hold_standard_descriptors();
