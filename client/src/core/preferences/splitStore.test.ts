import { describe, expect, test } from 'vitest';
import { storedSplit, useSplitStore } from './splitStore';

function memory(entries: Record<string, string>) {
  const map = new Map(Object.entries(entries));
  return {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
    removeItem: (k: string) => void map.delete(k),
    entries: () => Object.fromEntries(map),
  };
}

describe('stored split pane', () => {
  test.each([
    ['channel and server', { qn_split_channel: '42', qn_split_server: '1' }, '/friends', { serverId: '1', channelId: '42' }, { qn_split_channel: '42', qn_split_server: '1' }],
    ['an earlier record on a channel page takes its server', { qn_split_channel: '42' }, '/servers/3/channels/7', { serverId: '3', channelId: '42' }, { qn_split_channel: '42', qn_split_server: '3' }],
    ['an earlier record on a server root takes its server', { qn_split_channel: '42' }, '/servers/3', { serverId: '3', channelId: '42' }, { qn_split_channel: '42', qn_split_server: '3' }],
    ['an earlier record on a page without a server is dropped', { qn_split_channel: '42' }, '/friends', null, {}],
    ['a server left without a channel is dropped', { qn_split_server: '1' }, '/servers/1', null, {}],
    ['nothing', {}, '/servers/1/channels/2', null, {}],
  ])('%s', (_, stored, path, pane, after) => {
    const storage = memory(stored);
    expect(storedSplit(storage, path)).toEqual(pane);
    expect(storage.entries()).toEqual(after);
  });
});

describe('split store', () => {
  test('the toggle takes server and channel from a channel path, and closing forgets both', () => {
    const { toggleSplit } = useSplitStore.getState();
    toggleSplit('/friends');
    expect(useSplitStore.getState()).toMatchObject({ splitServerId: null, splitChannelId: null });
    toggleSplit('/servers/1/channels/42');
    expect(useSplitStore.getState()).toMatchObject({ splitServerId: '1', splitChannelId: '42' });
    expect([sessionStorage.getItem('qn_split_server'), sessionStorage.getItem('qn_split_channel')]).toEqual(['1', '42']);
    toggleSplit('/servers/1/channels/42');
    expect(useSplitStore.getState()).toMatchObject({ splitServerId: null, splitChannelId: null });
    expect([sessionStorage.getItem('qn_split_server'), sessionStorage.getItem('qn_split_channel')]).toEqual([null, null]);
  });
});
