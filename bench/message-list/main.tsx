import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { MemoryRouter } from 'react-router';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useMessageStore } from '../../client/src/messaging/messageStore';
import { useAuthStore, type User } from '../../client/src/core/session/authStore';
import { MessageList } from '../../client/src/messaging/list/MessageList';
import { PlainList } from './PlainList';
import { demoMessages } from './fixtures';
import '../../client/src/index.css';

type Variant = 'ours' | 'plain';
interface Sample {
  mount: number;
  prepend: number;
  moved: number;
}

const params = new URLSearchParams(location.search);
const REPS = Number(params.get('reps') ?? 7);
const SERVER = 'srv-bench';
const END = Date.parse('2026-03-10T18:00:00Z');
const base = demoMessages('m', Number(params.get('rows') ?? 500), END, 7);
const older = demoMessages('o', 50, Date.parse(base[0]!.created_at!) - 60_000, 11);

const stage = document.getElementById('stage')!;
const store = useMessageStore;
useAuthStore.setState({ user: { id: 'u-alice', username: 'alice' } as User });

const frame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));
const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

function firstVisible(list: HTMLElement) {
  const top = list.getBoundingClientRect().top;
  for (const row of list.querySelectorAll<HTMLElement>('[data-msg-row]')) {
    const r = row.getBoundingClientRect();
    if (r.bottom > top) return { id: row.id, top: r.top };
  }
  throw new Error('no visible row');
}

/** The measured prepend: store update, commit and layout, then how far the anchor row moved. */
function prepend(channelId: string, list: HTMLElement) {
  const before = firstVisible(list);
  const t0 = performance.now();
  flushSync(() => store.getState().addMessages(channelId, older, true));
  const after = document.getElementById(before.id)!.getBoundingClientRect().top;
  const t1 = performance.now();
  return { ms: t1 - t0, moved: Math.abs(after - before.top) };
}

async function runOne(variant: Variant, rep: number): Promise<Sample> {
  const channelId = `${variant}-${rep}`;
  store.getState().addMessages(channelId, base);
  const host = document.createElement('div');
  host.style.cssText = 'flex:1;min-height:0;display:flex;flex-direction:column';
  stage.appendChild(host);
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queries.setQueryData(['user-settings'], {});
  queries.setQueryData(['custom_emojis', SERVER], []);
  let loadMore: (() => Promise<boolean>) | null = null;
  const onLoadMore = () => (loadMore ? loadMore() : Promise.resolve(false));
  const noop = () => {};
  const tree =
    variant === 'ours' ? (
      <QueryClientProvider client={queries}>
        <MemoryRouter>
          <MessageList
            channelId={channelId}
            serverId={SERVER}
            onDeleteMessage={noop}
            onEditMessage={noop}
            onAddReaction={noop}
            onReply={noop}
            onOpenThread={noop}
            onPinMessage={noop}
            onLoadMore={onLoadMore}
          />
        </MemoryRouter>
      </QueryClientProvider>
    ) : (
      <QueryClientProvider client={queries}>
        <MemoryRouter>
          <PlainList channelId={channelId} />
        </MemoryRouter>
      </QueryClientProvider>
    );
  const root: Root = createRoot(host);
  const t0 = performance.now();
  flushSync(() => root.render(tree));
  const list = host.querySelector<HTMLElement>('.qn-list')!;
  void list.scrollHeight;
  firstVisible(list);
  const mount = performance.now() - t0;
  await frame();
  await sleep(100);

  let result: { ms: number; moved: number };
  if (variant === 'ours') {
    // The list asks for older messages itself once the reader has scrolled above every loaded row (it draws
    // the loaded ones a step at a time first); the page answers later, as a fetch would.
    result = await new Promise((resolve) => {
      let asked = false;
      loadMore = () => {
        asked = true;
        return new Promise<boolean>((done) =>
          setTimeout(() => {
            resolve(prepend(channelId, list));
            done(true);
          }, 50),
        );
      };
      const climb = () => {
        if (asked) return;
        list.scrollTop = 40;
        requestAnimationFrame(climb);
      };
      climb();
    });
  } else {
    list.scrollTop = 40;
    await frame();
    await sleep(50);
    result = prepend(channelId, list);
  }
  await frame();
  await sleep(50);
  root.unmount();
  host.remove();
  store.getState().clearChannel(channelId);
  queries.clear();
  return { mount, prepend: result.ms, moved: result.moved };
}

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2]! : (s[n / 2 - 1]! + s[n / 2]!) / 2;
};

async function main() {
  const samples: Record<Variant, Sample[]> = { ours: [], plain: [] };
  for (let rep = 0; rep <= REPS; rep++) {
    const order: Variant[] = rep % 2 ? ['plain', 'ours'] : ['ours', 'plain'];
    for (const v of order) {
      const s = await runOne(v, rep);
      if (rep > 0) samples[v].push(s); // rep 0 warms up
      await sleep(50);
    }
  }
  const sum = (v: Variant) => ({
    mount: median(samples[v].map((s) => s.mount)),
    prepend: median(samples[v].map((s) => s.prepend)),
    moved: Math.max(...samples[v].map((s) => s.moved)),
  });
  const result = { ua: navigator.userAgent, reps: REPS, rows: base.length, older: older.length, ours: sum('ours'), plain: sum('plain'), samples };
  (window as unknown as { __benchResult: unknown }).__benchResult = result;
  if (params.get('report')) await fetch('/result', { method: 'POST', body: JSON.stringify(result) });
}

main().catch((err: unknown) => {
  const error = String((err as Error)?.stack ?? err);
  (window as unknown as { __benchResult: unknown }).__benchResult = { error };
  if (params.get('report')) void fetch('/result', { method: 'POST', body: JSON.stringify({ error }) });
});
