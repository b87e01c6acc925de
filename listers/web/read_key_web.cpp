// The key read on a page, where the listing is the page's text: the next key
// pressed there, other than a modifier alone, which a terminal never sends.
#include <emscripten.h>

#include <cstdlib>

#include "read_key.h"

// The mark tells the page (and its tests) that the listing is shown in full
// and the program waits. (JavaScript, which clang-format would garble.)
// clang-format off
EM_ASYNC_JS(void, next_key_press, (), {
    performance.mark('strips-shown');
    const modifiers = [ 'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock' ];
    await new Promise(resolve => {
        document.addEventListener('keydown', function key(event) {
            if (modifiers.includes(event.key))
                return;
            document.removeEventListener('keydown', key);
            resolve();
        });
    });
});
// clang-format on

void read_key()
{
    next_key_press();
    // The return from main is lost after a pause on a page: the program ends here.
    emscripten_force_exit(EXIT_SUCCESS);
}
