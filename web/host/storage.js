// The data folder kept in IndexedDB. A program's data folder (SDL_GetPrefPath: /libsdl/ORG/APP/) lies
// in memory unless a file system that lasts is mounted there: IDBFS at /libsdl, loaded before main runs.
// IDBFS saves whole files, so a tab saving its copy of the journal over another's would lose the other's
// readings. So one tab writes at a time, under a Web Lock, and first reads in every file that another tab
// saved since (the newer copy of a file wins); it saves right after, before letting go. A save also runs
// when the page is hidden, as phones often close a page without an unload event.
'use strict';

(() => {
  const host = tarot_host;
  const data_root = '/libsdl', idb_store = 'FILE_DATA';  // IDBFS names its database after the mount point
  const storage = host.storage = {
    loaded: false,    // the first load has finished (nothing is saved before it)
    saves: 0,         // saves to IndexedDB that finished
    busy: 0,          // turns asked for and not over yet: 0 once everything committed is saved (tests)
    dirty: false,     // a commit not saved yet
    persisted: null,  // what navigator.storage.persist() answered at the first save
    failure: '',      // why the data cannot be kept, once known
  };
  const locks = navigator.locks || {  // without a secure context there are no Web Locks: one tab's order
    tail: Promise.resolve(),
    request(name, task) {
      const run = this.tail.then(task);
      this.tail = run.catch(() => {});
      return run;
    },
  };
  const exclusively = (task) => {
    storage.busy++;
    return locks.request('tarot-data', task).finally(() => storage.busy--);
  };

  // What went wrong is told once, when the program first has something to keep (the showcase never has).
  let told = false;
  function failed(what, e) {
    const why = `${what}: ${e && e.message ? e.message : e}`;
    console.error('storage: ' + why);
    storage.failure ||= why;
    if (storage.dirty || write_waiting || writing) tell_failure();
  }
  function tell_failure() {
    if (!storage.failure || told) return;
    told = true;
    host.show_message('Браузер не даёт сохранить данные (' + storage.failure + ').');
  }

  const syncfs = (populate) => new Promise((ok, no) => Module.FS.syncfs(populate, (e) => (e ? no(e) : ok())));

  host.pre_run.push(() => {
    Module.FS.mkdir(data_root);
    Module.FS.mount(Module.IDBFS, {}, data_root);
    Module.addRunDependency('tarot-storage');
    syncfs(true).catch((e) => failed('reading', e)).finally(() => {
      storage.loaded = true;
      Module.removeRunDependency('tarot-storage');
    });
  });

  // IDBFS's own database, opened once for reading what other tabs saved.
  let database = null;
  function open_database() {
    database ||= new Promise((ok, no) => {
      const r = indexedDB.open(data_root);
      r.onsuccess = () => {
        r.result.onversionchange = () => { r.result.close(); database = null; };
        ok(r.result);
      };
      r.onerror = () => no(r.error);
    });
    return database;
  }
  const request = (r) => new Promise((ok, no) => { r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });

  // Every file saved in IndexedDB after this tab's copy was made, read in over it, in place: a file open
  // in the program stays open and reads the new bytes. Nothing here is removed.
  async function read_newer() {
    const db = await open_database();
    const store = db.transaction(idb_store, 'readonly').objectStore(idb_store);
    const newer = [];
    await new Promise((ok, no) => {
      const r = store.index('timestamp').openKeyCursor();
      r.onerror = () => no(r.error);
      r.onsuccess = () => {
        const c = r.result;
        if (!c) return ok();
        const path = c.primaryKey, time = c.key.getTime();
        const here = Module.FS.analyzePath(path);
        if (!here.exists || here.object.timestamp < time) newer.push(path);
        c.continue();
      };
    });
    for (const path of newer.sort()) {  // folders before the files in them
      const e = await request(db.transaction(idb_store, 'readonly').objectStore(idb_store).get(path));
      if (!e) continue;
      if (Module.FS.isDir(e.mode)) Module.FS.mkdirTree(path, e.mode);
      else Module.FS.writeFile(path, e.contents);
      Module.FS.chmod(path, e.mode);
      Module.FS.utime(path, e.timestamp.getTime(), e.timestamp.getTime());
    }
  }

  async function save() {
    storage.dirty = false;
    await syncfs(false);
    storage.saves++;
    if (storage.persisted === null && navigator.storage?.persist) {
      storage.persisted = false;
      navigator.storage.persist().then((granted) => { storage.persisted = granted; }, () => {});
    }
  }

  // Writes wait for this tab's turn: then the program runs them (tarot_host_storage_write) and the
  // commits are saved. Asked for again while waiting, it still runs once.
  let write_waiting = false, writing = false;
  host.storage_write_wanted = () => {
    if (write_waiting) return;
    write_waiting = true;
    exclusively(async () => {
      write_waiting = false;
      if (!storage.failure) await read_newer().catch((e) => failed('reading', e));
      writing = true;
      try {
        Module._tarot_host_storage_write();
      } finally {
        writing = false;
      }
      if (storage.dirty && !storage.failure) await save().catch((e) => failed('saving', e));
    }).catch((e) => console.error('storage: a write failed: ' + e));
  };

  // After each commit. One the program made in its turn is saved at the end of that turn; any other in a
  // turn of its own, coalesced with those already waiting.
  let save_waiting = false;
  host.storage_committed = () => {
    storage.dirty = true;
    tell_failure();
    if (!writing) save_soon();
  };
  function save_soon() {
    if (!storage.loaded || save_waiting || storage.failure) return;
    save_waiting = true;
    exclusively(async () => {
      save_waiting = false;
      if (!storage.dirty) return;
      await read_newer();
      await save();
    }).catch((e) => failed('saving', e));
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') save_soon();
  });
})();
