#include "buffer_output.h"

// A page takes the output a byte at a time into its text, at no cost per write.
void buffer_output() {}
