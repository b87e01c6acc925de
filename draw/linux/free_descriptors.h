// Descriptors left under the process's limit (ulimit -n).
#pragma once

// How many more files the process may open; a large number where the limit
// is high (more than the program could ever need).
int free_descriptors();

// The limit itself, as ulimit -n gives it.
int descriptor_limit();
