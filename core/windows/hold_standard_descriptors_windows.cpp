#include "hold_standard_descriptors.h"

// SDL's entry code gives the viewers' output files of their own, and a console
// program's closed handles stay closed: nothing opened later takes them.
void hold_standard_descriptors() {}
