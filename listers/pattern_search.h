#pragma once

// Prints the canonical four-value patterns of six cells as numbered listing
// lines, in lexicographic order. Runs once per program.
void list_patterns();
