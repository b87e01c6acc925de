// Descriptors left under the process's limit (ulimit -n).
#pragma once

// How many more files the process may open; a large number where the limit
// is high (more than the program could ever need).
int free_descriptors();

// Whether the program may take descriptors of its own while SDL starts (the
// capture's pipe and the standard error it saves, the held connection) and
// leave SDL what it needs.
bool descriptors_to_spare();

// The limit itself, as ulimit -n gives it.
int descriptor_limit();
