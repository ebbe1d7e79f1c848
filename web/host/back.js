// Back through history. Below the program's top level the page holds entries of its own above the one
// it was opened at, and each Back that pops one reaches the program as its Back key. On the top level,
// where Back changes nothing in the app, it holds none, so that the system's Back does there what it
// does on any page: leaves it, or closes an installed app's window.
// Chromium's Back button skips the entries a page pushed without a user activation since the last
// traversal, so entries are pushed only after a gesture, and several at once, so that Backs in a row
// need no tap between them.
'use strict';

(() => {
  const host = tarot_host;
  const most_held = 8;
  const position = () => (history.state && history.state.tarot === 'app' ? history.state.n : 0);
  if (!history.state || !history.state.tarot) history.replaceState({tarot: 'page'}, '');
  let held = position();  // our entries up to the current one: after a reload or a return, still there
  let gesture = false;    // a user activation since the last traversal
  let dropping = false;   // the page's own way back to its first entry, which is no Back of the program's
  let leaving = false;
  for (const type of ['pointerdown', 'touchstart', 'keydown'])
    addEventListener(type, (e) => { if (e.isTrusted) gesture = true; }, {capture: true});
  addEventListener('popstate', () => {
    const steps = held - position();
    held = position();
    gesture = false;
    if (dropping) {
      dropping = held > 0;
      return;
    }
    if (leaving || !host.running()) return;
    for (let i = 0; i < steps; i++) {
      host.backs++;
      Module._tarot_host_back();
    }
  });
  function hold() {
    for (let n = held + 1; n <= most_held; n++) history.pushState({tarot: 'app', n}, '');
    held = most_held;
  }
  // Called by the program after every frame: whether it has asked to quit, and whether it stands at its
  // top level.
  host.frame_done = (quitting, at_top_level) => {
    host.frames++;
    host.quitting = quitting;
    host.at_top_level = at_top_level;
    if (leaving || dropping) return;
    if (quitting) {
      leaving = true;
      history.go(-(held + 1));
    } else if (at_top_level) {
      if (held > 0) {
        dropping = true;
        history.go(-held);
      }
    } else if (held === 0 || (gesture && held < most_held)) {
      // Without a gesture the entries would be skipped by the Back button until the next tap; held
      // anyway, as nothing better can be done until then.
      hold();
    }
  };
})();
