import { describe, expect, test } from 'vitest';
import { runSignOutResets } from '../core/session/signOutReset';
import { DRAFTS_KEY, useDraftsStore } from './draftsStore';

const stored = () => JSON.parse(localStorage.getItem(DRAFTS_KEY) ?? 'null');

describe('drafts store', () => {
  test('keeps non-blank texts under qn-drafts in the stored shape; a blank text or a clear removes the entry', () => {
    const { setDraft, clearDraft } = useDraftsStore.getState();
    setDraft('7', 'bonjour ');
    setDraft('8', 'à plus');
    expect(stored()).toEqual({ state: { drafts: { '7': 'bonjour ', '8': 'à plus' } }, version: 0 });
    setDraft('7', '  \n ');
    clearDraft('8');
    expect(useDraftsStore.getState().drafts).toEqual({});
    expect(stored()).toEqual({ state: { drafts: {} }, version: 0 });
  });

  test('a stored value is read back on start', async () => {
    localStorage.setItem(DRAFTS_KEY, JSON.stringify({ state: { drafts: { '9': 'gardé' } }, version: 0 }));
    await useDraftsStore.persist.rehydrate();
    expect(useDraftsStore.getState().drafts).toEqual({ '9': 'gardé' });
  });

  test('signing out forgets the drafts', () => {
    useDraftsStore.getState().setDraft('7', 'secret');
    runSignOutResets();
    expect(useDraftsStore.getState().drafts).toEqual({});
    expect(localStorage.getItem(DRAFTS_KEY)).toBeNull();
  });
});
