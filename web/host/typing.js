// Typing: the page's text box over the canvas. A phone's keyboard comes up only for a text field of the
// page, and SDL 2.26 has none under emscripten: while a screen takes typed text, the program lays this
// box over the part of its canvas where the text is drawn. The box is see-through, as the program draws
// the text itself, unless the keyboard would hide that part: then the box stands above the keyboard and
// shows the text. What is typed reaches the program as from a keyboard (tarot_host_type): each change of
// the box's text as Backspaces and the new text after what stayed the same, a new line as Enter. Only
// the box's input events count, since Android keyboards send composed text and key code 229 rather than
// keys.
'use strict';

(() => {
  const host = tarot_host;
  const canvas = host.canvas;
  const box = document.getElementById('typing');
  let typing = null;  // {x, y, w, h, cw, ch}: the part of the canvas, and the canvas's size
  let typed = '';     // what the program has of the box's text
  host.begin_typing = (x, y, w, h, cw, ch, text) => {
    typing = {x, y, w, h, cw, ch};
    box.value = typed = text;
    box.hidden = false;
    place_box();
    box.focus({preventScroll: true});
    box.setSelectionRange(text.length, text.length);
  };
  host.end_typing = () => {
    if (!typing) return;
    typing = null;
    box.blur();
    box.hidden = true;
    canvas.focus();
  };
  box.addEventListener('input', () => {
    if (!typing || !host.running()) return;
    const was = Array.from(typed), now = Array.from(box.value);  // characters, as the program counts them
    let same = 0;
    while (same < was.length && same < now.length && was[same] === now[same]) same++;
    typed = box.value;
    Module.ccall('tarot_host_type', null, ['number', 'string'], [was.length - same, now.slice(same).join('')]);
  });
  // SDL hears keys on the canvas only. A key still down as the focus leaves it (the Enter that opens a
  // screen with the box, held past the frame that acts on it) is let go elsewhere; SDL would then think
  // it still down and drop its next press on the canvas as a repeat. So the canvas lets its keys go as it
  // loses the focus.
  canvas.addEventListener('blur', () => {
    if (host.running()) Module._tarot_host_canvas_blurred();
  });
  // SDL takes keys on the canvas only, so the box's keys stay the box's; the ones a program answers
  // rather than the box are passed on to it, as SDL's scancodes.
  const program_keys = {Escape: 41, Tab: 43};
  for (let f = 1; f <= 12; f++) program_keys['F' + f] = 57 + f;
  box.addEventListener('keydown', (e) => {
    const scancode = program_keys[e.key];
    if (scancode === undefined || !host.running()) return;
    e.preventDefault();
    if (!e.repeat) Module._tarot_host_key(scancode);
  });
  // Where the box goes: the canvas's part through the letterbox, in CSS pixels of the page, then moved up
  // above the on-screen keyboard, which shrinks the visual viewport.
  function place_box() {
    if (!typing) return;
    const r = canvas.getBoundingClientRect();
    const s = Math.min(r.width / typing.cw, r.height / typing.ch);
    const left = r.left + (r.width - typing.cw * s) / 2 + typing.x * s;
    let top = r.top + (r.height - typing.ch * s) / 2 + typing.y * s;
    let height = typing.h * s;
    const view = window.visualViewport;
    const bottom = view ? view.offsetTop + view.height : innerHeight;
    const covered = top + height > bottom + 1;
    if (covered) {
      height = Math.min(height, view ? view.height : innerHeight);
      top = Math.max(view ? view.offsetTop : 0, bottom - height);
    }
    box.classList.toggle('shown', covered);
    Object.assign(box.style, {left: left + 'px', top: top + 'px', width: typing.w * s + 'px', height: height + 'px',
                              fontSize: Math.max(16, 28 * s) + 'px'});  // under 16 px a phone zooms into the box
  }
  addEventListener('resize', place_box);
  window.visualViewport?.addEventListener('resize', place_box);
  window.visualViewport?.addEventListener('scroll', place_box);
})();
