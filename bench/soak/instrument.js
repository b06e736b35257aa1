// Installed in the page by the soak through WebDriver (never part of the bundle): counts the event listeners
// and timers the page holds. It runs on the sign-in page, so everything the signed-in app adds is counted.
(() => {
  if (window.__qnSoak) return;
  const targets = new Set(); // WeakRef → its listener keys, so collected targets drop out of the count
  const byTarget = new WeakMap();
  const proto = EventTarget.prototype;
  const add = proto.addEventListener;
  const remove = proto.removeEventListener;
  const keyOf = (type, opts) => `${type}|${typeof opts === 'boolean' ? opts : !!(opts && opts.capture)}`;
  const drop = (target, key, fn) => {
    const entry = byTarget.get(target);
    const set = entry && entry.get(key);
    if (set) set.delete(fn);
  };
  proto.addEventListener = function (type, fn, opts) {
    if (fn && !(opts && typeof opts === 'object' && opts.signal && opts.signal.aborted)) {
      let entry = byTarget.get(this);
      if (!entry) {
        entry = new Map();
        byTarget.set(this, entry);
        targets.add(new WeakRef(this));
      }
      const key = keyOf(type, opts);
      if (!entry.has(key)) entry.set(key, new Set());
      const set = entry.get(key);
      if (!set.has(fn)) {
        set.add(fn);
        const target = this;
        if (opts && typeof opts === 'object') {
          const capture = !!opts.capture;
          if (opts.once) add.call(this, type, () => drop(target, key, fn), { once: true, capture });
          if (opts.signal) add.call(opts.signal, 'abort', () => drop(target, key, fn), { once: true });
        }
      }
    }
    return add.call(this, type, fn, opts);
  };
  proto.removeEventListener = function (type, fn, opts) {
    drop(this, keyOf(type, opts), fn);
    return remove.call(this, type, fn, opts);
  };

  const timers = new Map(); // id → { kind, ms, what }
  const wrapTimer = (name, kind) => {
    const orig = window[name];
    window[name] = function (cb, ms, ...args) {
      if (typeof cb !== 'function') return orig.call(window, cb, ms, ...args);
      let id;
      const run = kind === 'timeout' ? (...a) => { timers.delete(id); return cb(...a); } : cb;
      id = orig.call(window, run, ms, ...args);
      timers.set(id, { kind, ms, what: String(cb).replace(/\s+/g, ' ').slice(0, 70) });
      return id;
    };
  };
  const wrapClear = (name) => {
    const orig = window[name];
    window[name] = function (id) {
      timers.delete(id);
      return orig.call(window, id);
    };
  };
  wrapTimer('setTimeout', 'timeout');
  wrapTimer('setInterval', 'interval');
  wrapClear('clearTimeout');
  wrapClear('clearInterval');

  window.__qnSoak = {
    report() {
      const listeners = { window: 0, document: 0, attached: 0, detached: 0, other: 0 };
      const types = {};
      const detachedTypes = {};
      for (const ref of targets) {
        const t = ref.deref();
        if (!t) {
          targets.delete(ref);
          continue;
        }
        let n = 0;
        for (const [key, set] of byTarget.get(t)) {
          n += set.size;
          if (set.size && (t === window || t === document)) types[key] = (types[key] || 0) + set.size;
        }
        if (!n) continue;
        const where = t === window ? 'window' : t === document ? 'document'
          : t instanceof Node ? (t.isConnected ? 'attached' : 'detached') : 'other';
        listeners[where] += n;
        if (where === 'detached' || where === 'other') {
          const name = t instanceof Element ? `${t.tagName}.${typeof t.className === 'string' ? t.className.split(' ')[0] : ''}` : t.constructor.name;
          for (const [key, set] of byTarget.get(t)) if (set.size) detachedTypes[`${name} ${key}`] = (detachedTypes[`${name} ${key}`] || 0) + set.size;
        }
      }
      let timeouts = 0;
      let intervals = 0;
      const timerTypes = {};
      for (const { kind, ms, what } of timers.values()) {
        kind === 'interval' ? intervals++ : timeouts++;
        const k = `${kind} ${ms} ${what}`;
        timerTypes[k] = (timerTypes[k] || 0) + 1;
      }
      return { nodes: document.getElementsByTagName('*').length, listeners, types, detachedTypes, timeouts, intervals, timerTypes };
    },
  };
})();
