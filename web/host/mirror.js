// The mirror for a screen reader: the program's screen as real elements, headings, paragraphs and
// buttons over what they stand for, and a live region that says what changed. The program sends its
// screen's semantics whenever they change. Each thing to tap becomes a button placed over it; activating
// one (a screen reader's double tap, Enter, a click) taps the canvas at its centre. The mirror is clipped
// out of sight and takes no pointer, so touches still reach the canvas.
'use strict';

(() => {
  const host = tarot_host;
  const canvas = host.canvas;
  const mirror = document.getElementById('mirror');
  const live = document.getElementById('live');

  const canvas_place = () => {
    const [w, h] = host.view ? host.view.canvas : [1, 1];
    const r = canvas.getBoundingClientRect();
    const s = Math.min(r.width / w, r.height / h);
    return {s, x: r.left + (r.width - w * s) / 2, y: r.top + (r.height - h * s) / 2};
  };
  function place_buttons() {
    const p = canvas_place();
    for (const b of mirror.querySelectorAll('button')) {
      const [x, y, w, h] = b.dataset.rect.split(' ').map(Number);
      Object.assign(b.style, {left: `${p.x + x * p.s}px`, top: `${p.y + y * p.s}px`,
                              width: `${w * p.s}px`, height: `${h * p.s}px`});
    }
  }
  host.announce = (text) => {
    host.spoken.push(text);
    // A fresh node each time: a screen reader says a change of the region's content, not a repeat.
    const p = document.createElement('p');
    p.textContent = text;
    live.replaceChildren(p);
  };
  host.semantics = (view) => {
    const before = host.view;
    host.view = view;
    if (host.mirrored_at < 0) host.mirrored_at = host.presents;
    const had_focus = mirror.contains(document.activeElement) ? document.activeElement.textContent : null;
    const nodes = view.items.map((item) => {
      if (item.role === 'button') {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = item.label;
        b.dataset.rect = `${item.x} ${item.y} ${item.w} ${item.h}`;
        b.addEventListener('click', () => {
          if (host.running()) Module._tarot_host_tap(item.x + item.w / 2, item.y + item.h / 2);
        });
        return b;
      }
      const e = document.createElement(item.role === 'heading' ? 'h2' : 'p');
      e.textContent = item.label;
      return e;
    });
    if (nodes.length && nodes[0].tagName === 'H2') {
      const h1 = document.createElement('h1');
      h1.textContent = nodes[0].textContent;
      nodes[0] = h1;
    }
    mirror.replaceChildren(...nodes);
    place_buttons();
    if (!before || before.title !== view.title) host.announce(view.title);
    // Focus stays on the same thing when it is still there, else on the first button, so Tab goes on.
    if (had_focus !== null) {
      const buttons = [...mirror.querySelectorAll('button')];
      (buttons.find((b) => b.textContent === had_focus) || buttons[0] || canvas).focus();
    }
  };
  addEventListener('resize', place_buttons);
  // SDL takes keys on the canvas only; still, while the mirror has focus, Tab moves through it before any
  // other handler can cancel it, and Escape is the program's Back.
  addEventListener('keydown', (e) => {
    if (!mirror.contains(document.activeElement)) return;
    if (e.key === 'Tab') {
      e.stopImmediatePropagation();
    } else if (e.key === 'Escape' && host.running()) {
      e.preventDefault();
      e.stopImmediatePropagation();
      host.backs++;
      Module._tarot_host_back();
    }
  }, {capture: true});
})();
