// Files: a download of what the program offers, and a file the user chooses for it. Both follow a tap on
// the program's control, whose user activation the browser asks for.
'use strict';

(() => {
  const host = tarot_host;
  host.download = (blob, name) => {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };
  host.offer_file = (name, type, bytes) => host.download(new Blob([bytes], {type}), name);
  const chooser = Object.assign(document.createElement('input'), {type: 'file', hidden: true});
  document.body.appendChild(chooser);
  const largest_file = 64 << 20;  // far more than any journal; a mistaken pick must not fill the memory
  host.ask_for_file = (type, path) => {
    chooser.accept = type;
    chooser.value = '';
    chooser.onchange = async () => {
      const file = chooser.files[0];
      if (!file) return;
      if (file.size > largest_file) return host.show_message(`Файл «${file.name}» слишком велик.`);
      Module.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      Module._tarot_host_file_chosen();
    };
    chooser.click();
  };
})();
