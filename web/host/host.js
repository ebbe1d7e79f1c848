// The page's side of the browser host, shared by both programs' pages. This script makes the one object
// that the program and the page's other scripts share; each of those adds one concern to it:
//   back.js     the phone's Back and the browser's back as the program's Back key, below its top level
//   canvas.js   the software canvas put on the page; a lost WebGL context handed to the program
//   sharing.js  a picture the program shares: the system's share sheet where it takes files, else a download
//   mirror.js   the program's screen as real elements for a screen reader
//   typing.js   a text box over the canvas, for a phone's keyboard
//   files.js    downloads and uploads for the program
//   storage.js  the data folder kept in IndexedDB, one tab writing at a time
//   loading.js  the data package, then the program; the service worker that keeps the site offline
// Here: the status line, the program's messages shown in the page (never as a blocking alert), and the
// end of the splash at the first picture.
'use strict';

const tarot_host = (() => {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const host = {
    frames: 0,      // main-loop iterations
    presents: 0,    // frames that reached the page
    screen: '',     // the program's screen at its last present
    first_present: {},  // performance.now() of the first present of each screen, for measuring
    backs: 0,       // Backs passed to the program
    at_top_level: false,  // the program stands at its top level, where the page holds no Back
    quitting: false,  // the program asked to quit
    context_losses: 0,
    view: null,     // the screen's semantics as the mirror shows them
    spoken: [],     // what the live region has said, for tests
    mirrored_at: -1,  // presents before the mirror first held the screen: 0 when it came with the first
    params: new URLSearchParams(location.search),
    canvas,
    pre_run: [],    // what must happen before the program's main, from the scripts that need it
  };

  // Whether the program is there to be called: not before its main, nor after a failed start.
  host.running = () => Boolean(window.Module && Module.calledRun);

  host.say = (text) => {
    status.textContent = text;
    status.hidden = !text;
  };
  host.failed = (text) => host.say(text);  // start-up stopped, with the program's reason

  host.show_message = (text) => {
    message.querySelector('p').textContent = text;
    message.hidden = false;
    message.querySelector('button').focus();
  };
  message.querySelector('button').addEventListener('click', () => {
    message.hidden = true;
    canvas.focus();
  });

  host.presented = (screen) => {
    host.presents++;
    host.screen = screen;
    host.first_present[screen] ??= performance.now();
    if (host.presents === 1) {
      host.say('');
      document.getElementById('splash').hidden = true;
    }
  };

  return host;
})();
