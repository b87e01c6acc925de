// patternlist: the canonical patterns of six cells that use exactly four values.

#include "buffer_output.h"
#include "finish_output.h"
#include "hold_standard_descriptors.h"
#include "pattern_search.h"
#include "read_key.h"

int main()
{
    hold_standard_descriptors();
    buffer_output();
    list_patterns();
    finish_output("patternlist");
    read_key();
    return 0;
}
