// The page's side of a program: it starts the program, shows its standard
// output as the page's text byte for byte and its errors too, says when it has
// ended or could not start, and decides which input goes on from a pause: a
// key press or a tap on the picture (or the listing), one each. The keys of
// the browser and the desktop stay theirs, and a held key goes on once.
'use strict';
(function () {
  const body = document.body;
  const program = body.dataset.program;
  const pages = Number(body.dataset.pages);
  const picture = document.getElementById('canvas');
  const listing = document.getElementById('listing');
  const messages = document.getElementById('messages');
  const ended = document.getElementById('ended');
  const hint = document.getElementById('hint');
  const tapped = body.classList.contains('viewer') ? picture : listing;
  const label = picture.getAttribute('aria-label');
  let running = true;
  let exitStatus = null;  // the program's, once it has ended
  let shown = 0;

  // Bytes arrive one at a time; the element takes them once per burst.
  function textOf(element) {
    let pending = '';
    return function (byte) {
      if (pending === '') {
        queueMicrotask(function () {
          element.textContent += pending;
          pending = '';
        });
      }
      pending += String.fromCharCode(byte);
    };
  }

  // Where there is no file system, standard error comes a line at a time;
  // once the program has stopped, Emscripten's own words would only repeat it.
  function say(text) {
    if (running)
      messages.textContent += text + '\n';
  }

  function stopped(why) {
    let text = program + (shown === 0 ? ' could not start: ' : ' stopped: ') + why;
    if (shown === 0 && location.protocol === 'file:')
      text += '. This browser runs no program of a page opened from disk: serve the folder ' +
        'with a web server, as in python3 -m http.server, and open the page from there.';
    say(text);
    running = false;
    hint.textContent = '';
  }

  // Tab moves the focus, F1 to F12 and keys held with Ctrl, Alt or Meta are
  // the browser's and the desktop's shortcuts (reloading and copying among
  // them), and Enter or Space on a link follows it. SDL's handler would cancel
  // them: they are kept from it, and from the pause. (WebKitGTK names
  // Shift+Tab's key "Unidentified": where the key is, says it.)
  function browsersKey(event) {
    return event.key === 'Tab' || event.code === 'Tab' ||
      /^F([1-9]|1[0-2])$/.test(event.key) || event.ctrlKey ||
      event.altKey || event.metaKey ||
      ((event.key === 'Enter' || event.key === ' ') && event.target.closest &&
       event.target.closest('a') !== null);
  }

  const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
                     'ScrollLock'];

  // Before SDL's handler, which listens on the document: a repeat of a held
  // key, which SDL would queue as one more press, a modifier alone, which
  // changes nothing, and every key once the program has ended, when nothing
  // of the browser's may be cancelled.
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, function (event) {
      if (!running || event.repeat || modifiers.includes(event.key) || browsersKey(event))
        event.stopImmediatePropagation();
    }, true);
  }

  // The picture's pointer and touch events stay the browser's (scrolling,
  // zooming, selecting): SDL's handlers on the canvas would cancel them.
  for (const type of ['mousedown', 'mouseup', 'mousemove', 'mouseout', 'wheel', 'mousewheel',
                      'DOMMouseScroll', 'touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    window.addEventListener(type, function (event) {
      if (event.target === picture)
        event.stopImmediatePropagation();
    }, {capture: true, passive: true});
  }

  // The next input that goes on from a pause: 1 for a key press, 2 for a tap
  // or a click on the picture or the listing (not one that ends selecting
  // text). A key press is taken on the document after SDL's handler, which
  // has queued it by then.
  window['stripsNextInput'] = function () {
    return new Promise(function (resolve) {
      function done(kind) {
        document.removeEventListener('keydown', key);
        tapped.removeEventListener('click', tap);
        resolve(kind);
      }
      function key() {
        done(1);
      }
      function tap(event) {
        if (event.button === 0 && document.getSelection().isCollapsed)
          done(2);
      }
      document.addEventListener('keydown', key);
      tapped.addEventListener('click', tap);
    });
  };

  // Each picture shown, or the listing in full: the page and its tests are
  // told, and the picture's text says which page it is.
  window['stripsShown'] = function () {
    shown++;
    performance.mark('strips-shown');
    if (pages > 1)
      picture.setAttribute('aria-label', label + '; page ' + Math.min(shown, pages) + ' of ' +
                           pages);
  };

  hint.textContent = 'Press a key or ' +
    (matchMedia('(pointer: coarse)').matches ? 'tap' : 'click') + ' the ' +
    (tapped === picture ? 'picture' : 'listing') + ' to go on.';

  // Emscripten may end a program by throwing its exit status, past every
  // handler, once it has said so: that one end is no error of the page's. Any
  // other error uncaught stops the program.
  function uncaught(event) {
    const thrown = event.type === 'error' ? event.error : event.reason;
    if (exitStatus !== null && thrown !== null && typeof thrown === 'object' &&
        thrown.status === exitStatus) {
      exitStatus = null;
      event.preventDefault();
    } else if (running) {
      stopped(String(thrown && thrown.message || thrown));
    }
  }
  window.addEventListener('error', uncaught);
  window.addEventListener('unhandledrejection', uncaught);

  window['Module'] = {
    'canvas': picture,
    'stdout': textOf(listing),
    'stderr': textOf(messages),
    'printErr': say,
    'onAbort': function (what) {
      stopped(String(what));
    },
    'onExit': function (status) {
      running = false;
      exitStatus = status;
      queueMicrotask(function () {
        ended.textContent = program + ' has ended';
      });
    },
  };

  function load(source, then) {
    const script = document.createElement('script');
    script.src = source;
    script.onload = then;
    script.onerror = function () {
      stopped('the browser did not load ' + source);
    };
    document.body.appendChild(script);
  }

  // A copy opened from disk: most browsers fetch nothing from file:// pages,
  // the program's WebAssembly included, but load scripts; that copy of it
  // comes as one, and is handed to Emscripten as the WebAssembly to start.
  if (location.protocol === 'file:') {
    window['stripsWasm'] = function (hex) {
      const bytes = new Uint8Array(hex.length / 2);
      for (let i = 0; i < bytes.length; i++)
        bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
      window['Module']['instantiateWasm'] = function (imports, started) {
        WebAssembly.instantiate(bytes, imports).then(function (made) {
          started(made['instance'], made['module']);
        }, function (error) {
          stopped(String(error));
        });
        return {};
      };
    };
    load(program + '.wasm.js', function () {
      load(program + '.js');
    });
  } else {
    load(program + '.js');
  }
})();
