// The key read on a page, where the listing is the page's text: the next key
// pressed there, other than a modifier alone, which a terminal never sends,
// or a tap on the listing, as the page decides.
#include <emscripten.h>

#include <cstdlib>

#include "read_key.h"

// The page (and its tests) are told that the listing is shown in full and the
// program waits. (JavaScript, which clang-format would garble.)
// clang-format off
EM_ASYNC_JS(void, next_input, (), {
    window['stripsShown']();
    await window['stripsNextInput']();
});
// clang-format on

void read_key()
{
    next_input();
    // The return from main is lost after a pause on a page: the program ends here.
    emscripten_force_exit(EXIT_SUCCESS);
}
