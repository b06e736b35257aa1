#pragma once
// Scripts injected into the page world of the top frame at document start, after the bridge's own.

namespace qn {

// Replaces the Web Notifications API: permission is always granted by the host, notifications go to
// the desktop, and a click on one comes back to its object's onclick.
inline constexpr const char* kNotificationScript = R"JS((() => {
  const bridge = window.__QUILLNEST__;
  if (!bridge) return;
  const TAG = 'quillnest-bridge';
  const MAX_LIVE = 200;
  const live = new Map();
  let permission = 'default';
  let next = 1;
  const shown = (p) => (p === 'prompt' || p === 'prompt-with-rationale' ? 'default' : p);
  const text = (v) => (v === undefined || v === null ? undefined : String(v));
  function Notification(title, options) {
    if (!new.target) throw new TypeError("Failed to construct 'Notification': Please use the 'new' operator.");
    const o = options || {};
    const key = 'n' + next++;
    this.title = String(title);
    this.body = text(o.body) || '';
    this.tag = text(o.tag) || '';
    this.icon = text(o.icon) || '';
    this.data = o.data === undefined ? null : o.data;
    this.onclick = null;
    this.onclose = null;
    this.onerror = null;
    this.onshow = null;
    live.set(key, this);
    if (live.size > MAX_LIVE) live.delete(live.keys().next().value);
    const sent = { title: this.title, body: text(o.body), icon: text(o.icon), sound: text(o.sound), tag: text(o.tag) };
    bridge.invoke('notification.notify', { options: sent, key }).catch(() => {});
  }
  Notification.prototype.close = function close() {};
  Notification.prototype.addEventListener = function addEventListener(type, fn) {
    if (type === 'click' && typeof fn === 'function') this.onclick = fn;
  };
  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: () => permission,
    set: () => { throw new Error('Readonly property'); },
  });
  Object.defineProperty(Notification, 'maxActions', { value: 0 });
  Notification.requestPermission = (callback) =>
    bridge.invoke('notification.request_permission').then((p) => {
      permission = shown(p);
      if (typeof callback === 'function') callback(permission);
      return permission;
    });
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.tag !== TAG || d.dir !== 'event' || !d.event) return;
    if (d.event.kind !== 'notification-click') return;
    const n = live.get(d.event.key);
    if (n && typeof n.onclick === 'function') {
      try { n.onclick.call(n, new Event('click')); } catch (err) { console.error(err); }
    }
  });
  Object.defineProperty(window, 'Notification', { value: Notification, writable: true, configurable: true });
  bridge.invoke('notification.is_permission_granted')
    .then((granted) => { permission = granted ? 'granted' : 'default'; })
    .catch(() => {});
})();)JS";

// Links with a blank target to web, mail or phone addresses open in the desktop's handler.
inline constexpr const char* kLinkScript = R"JS((() => {
  const bridge = window.__QUILLNEST__;
  if (!bridge) return;
  const OPENABLE = /^(https?:\/\/|mailto:|tel:)/;
  const intercept = (e) => {
    const start = e.target instanceof Element ? e.target : e.target && e.target.parentElement;
    const link = start ? start.closest('a[href], area[href]') : null;
    if (!link || link.target !== '_blank' || !OPENABLE.test(link.href)) return;
    e.preventDefault();
    bridge.invoke('opener.open_url', { url: link.href }).catch(() => {});
  };
  document.addEventListener('click', intercept, true);
  document.addEventListener('auxclick', (e) => { if (e.button === 1) intercept(e); }, true);
})();)JS";

}  // namespace qn
