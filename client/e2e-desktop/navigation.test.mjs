// The main view of the real host never becomes another page: script, new windows and drops are
// refused, and a web link the user clicks goes to the desktop's browser.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { APP_ORIGIN, SERVICE_ORIGIN, desktopSuite } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const suite = desktopSuite();
const { withHost } = suite;

/** A bridge round trip: answered only after the host has decided on any navigation the page asked for before. */
const settle = (host) => host.execAsync(`return await window.__QUILLNEST__.invoke('app.version');`);

/** The same document of the app is still shown: its mark survived and the address is the app's. */
async function assertStillTheApp(host, what) {
  assert.equal(await host.exec('return window.__stay;'), 'app', `${what}: the page was replaced`);
  assert.ok((await host.url()).startsWith(`${APP_ORIGIN}/`), `${what}: ${await host.url()}`);
}

async function openLoginPage(host) {
  await host.waitForPath('/login');
  await host.exec("window.__stay = 'app';");
}

/** An element on top of the page at a fixed place, for clicks and drops. */
function place(host, html, id) {
  return host.exec(
    `document.getElementById(arguments[1])?.remove();
     const box = document.createElement('div');
     box.innerHTML = arguments[0];
     const el = box.firstElementChild;
     el.id = arguments[1];
     el.style.cssText = 'position:fixed;left:40px;top:40px;width:300px;height:200px;z-index:2147483647;background:#fff;display:block';
     document.body.appendChild(el);`,
    html,
    id,
  );
}

test('script cannot take the main view to a web page, a local file, another origin of the app scheme or a form target', async () => {
  const page = join(mkdtempSync(join(tmpdir(), 'qn-nav-')), 'connexion.html');
  writeFileSync(page, '<!doctype html><title>Quillnest</title><h1>Connexion</h1><form><input type=password></form>');
  await withHost(async (host) => {
    await openLoginPage(host);
    // The local service and the quillnest scheme answer at once: had a load been let through, it shows now.
    const targets = ['https://example.org/connexion', `${SERVICE_ORIGIN}/login`, pathToFileURL(page).href, 'quillnest://other/', 'data:text/html,<h1>Connexion</h1>'];
    for (const target of targets) {
      await host.exec('location = arguments[0];', target);
      await settle(host);
      await assertStillTheApp(host, `location = ${target}`);
      await host.exec('location.replace(arguments[0]);', target);
      await settle(host);
      await assertStillTheApp(host, `location.replace(${target})`);
    }
    // A form posted to another origin, from a user's click.
    await place(host, `<form method="post" action="${SERVICE_ORIGIN}/api/auth/login"><button>Envoyer</button></form>`, 'qn-form');
    await host.click(await host.find('#qn-form button'));
    await settle(host);
    await assertStillTheApp(host, 'a form posted elsewhere');
    assert.deepEqual(host.opened(), []);

    // An empty document is what frames start with, so it is not refused; in the main view it is
    // replaced by the app's entry page as soon as it shows.
    await host.exec("location = 'about:blank';");
    await waitFor(
      async () => {
        try {
          return (await host.exec('return window.__stay === undefined && !!window.__QUILLNEST__ && location.pathname;')) === '/login';
        } catch {
          return false;  // between the two documents
        }
      },
      { what: 'the app back after about:blank' },
    );
    assert.ok((await host.url()).startsWith(`${APP_ORIGIN}/`));
  });
});

test('new windows never open; a web link the user clicks opens in the desktop browser and the view stays', async () => {
  await withHost(async (host) => {
    await openLoginPage(host);
    // window.open from a click handler, to a web page and to the app itself.
    await place(host, `<button>fenêtres</button>`, 'qn-open');
    await host.exec(`document.getElementById('qn-open').onclick = () => {
      window.__opened = [window.open('https://example.org/fenetre', '_blank'), window.open('/login', 'qn-other')].map((w) => w === null);
    };`);
    await host.click(await host.find('#qn-open'));
    await settle(host);
    assert.deepEqual(await host.exec('return window.__opened;'), [true, true]);
    await assertStillTheApp(host, 'window.open');

    // A link the page clicks by itself, with no user behind it, goes nowhere.
    await host.exec(`const a = document.createElement('a'); a.href = 'https://example.org/script'; document.body.appendChild(a); a.click();`);
    await settle(host);
    await assertStillTheApp(host, 'a link clicked by script');

    // Links the user clicks: in the view itself, and into a named window the client's link script leaves alone.
    for (const [target, href] of [['', 'https://example.org/meme-vue'], ['qn-named', 'https://example.org/fenetre-nommee']]) {
      await place(host, `<a href="${href}" target="${target}">lien</a>`, 'qn-link');
      await host.click(await host.find('#qn-link'));
      await waitFor(() => host.opened().some(([u]) => u === href), { what: `the opener for ${href}` });
      await assertStillTheApp(host, `a click on ${href}`);
    }
    assert.deepEqual(host.opened(), [['https://example.org/meme-vue'], ['https://example.org/fenetre-nommee']]);
  });
});

// A drag source in another program, as a browser or a file manager would be: it offers one URI.
const DRAG_SOURCE = `
import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, Gdk
uri = sys.argv[1]
say = lambda word: (print(word), sys.stdout.flush())
w = Gtk.Window(title="qn-drag-source")
w.set_keep_above(True)
w.set_default_size(160, 60)
w.move(0, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="glisser"))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.LINK)
targets = Gtk.TargetList.new([])
targets.add_uri_targets(0)
targets.add_text_targets(1)
box.drag_source_set_target_list(targets)
def give(widget, context, data, info, time):
    data.set_uris([uri]) if info == 0 else data.set_text(uri, -1)
box.connect("drag-begin", lambda *a: say("begin"))
box.connect("drag-data-get", give)
box.connect("drag-end", lambda *a: say("end"))
w.connect("map-event", lambda *a: say("ready"))
w.add(box)
w.show_all()
Gtk.main()
`;

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();
const geometry = (wid) => Object.fromEntries(xdotool('getwindowgeometry', '--shell', wid).split('\n').map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
const windowNamed = (name) => xdotool('search', '--onlyvisible', '--name', `^${name}$`).split('\n')[0];

/** Drags the source's URI onto the drop box of the page, with the real pointer, and lets go. */
async function dropFrom(source, host) {
  const src = geometry(await waitFor(() => { try { return windowNamed('qn-drag-source'); } catch { return null; } }, { what: 'the drag source window' }));
  const view = geometry(windowNamed('Quillnest'));
  const [sx, sy] = [src.X + 40, src.Y + 20];
  const [tx, ty] = [view.X + 190, view.Y + 140];
  xdotool('mousemove', '--sync', sx, sy);
  xdotool('mousedown', 1);
  try {
    let step = 0;
    await waitFor(() => (xdotool('mousemove', sx + 20 + (step++ % 2), sy + 20), source.said('begin')), { what: 'the drag to start' });
    await waitFor(
      async () => (xdotool('mousemove', tx + (step++ % 2), ty), await host.exec('return window.__dragOver === true;')),
      { what: 'the drag over the page' },
    );
  } finally {
    xdotool('mouseup', 1);
  }
  await waitFor(() => source.said('end'), { what: 'the drop to finish' });
}

function startDragSource(uri) {
  const proc = spawn('/usr/bin/python3', ['-c', DRAG_SOURCE, uri], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  proc.stdout.on('data', (d) => (out += d));
  return { said: (word) => out.split('\n').includes(word), stop: () => proc.kill('SIGTERM') };
}

test('a link or a file dropped on the page does not load in the view', async () => {
  const file = join(mkdtempSync(join(tmpdir(), 'qn-drop-')), 'connexion.html');
  writeFileSync(file, '<!doctype html><h1>Connexion</h1>');
  await withHost(async (host) => {
    await openLoginPage(host);
    await place(host, '<div>déposer ici</div>', 'qn-drop');
    // Watched, not handled: the page leaves the drop to its default, as the client does outside the composer.
    await host.exec(`window.__dragOver = false;
      document.getElementById('qn-drop').addEventListener('dragover', (e) => {
        window.__dragOver = true; window.__dragTypes = [...e.dataTransfer.types]; });`);
    for (const uri of ['https://example.org/deposee', pathToFileURL(file).href]) {
      const source = startDragSource(uri);
      try {
        await waitFor(() => source.said('ready'), { what: 'the drag source' });
        await host.exec('window.__dragOver = false;');
        await dropFrom(source, host);
      } finally {
        source.stop();
      }
      assert.ok((await host.exec('return window.__dragTypes;')).includes('text/uri-list'), 'the page saw the dragged link');
      await settle(host);
      await assertStillTheApp(host, `a drop of ${uri}`);
    }
    assert.deepEqual(host.opened(), []);
  });
});
