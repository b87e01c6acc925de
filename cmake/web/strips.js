// The page's side of a program: its standard output becomes the page's text
// as it comes, byte for byte, its errors are shown too, and the page says
// when the program has ended.
'use strict';
(function () {
  const program = document.body.dataset.program;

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

  window.Module = {
    canvas: document.getElementById('canvas'),
    stdout: textOf(document.getElementById('listing')),
    stderr: textOf(document.getElementById('messages')),
    onExit: function () {
      queueMicrotask(function () {
        document.getElementById('ended').textContent = program + ' has ended';
      });
    },
  };
})();
