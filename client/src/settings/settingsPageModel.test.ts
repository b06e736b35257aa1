import { describe, expect, test } from 'vitest';
import { SECTIONS, escapeAction, noMatchText, searchSections, sectionFromQuery } from './settingsPageModel';

describe('section list', () => {
  test('nineteen sections, each id once, with the five group headings on their first sections', () => {
    expect(SECTIONS).toHaveLength(19);
    expect(new Set(SECTIONS.map((s) => s.id)).size).toBe(19);
    expect(SECTIONS.filter((s) => s.group).map((s) => [s.id, s.group])).toEqual([
      ['account', 'Compte'],
      ['appearance', 'Application'],
      ['audio', 'Voix & Vidéo'],
      ['privacy', 'Confidentialité'],
      ['advanced', 'Avancé'],
    ]);
  });
});

describe('search', () => {
  test.each([
    ['securite', ['security']],
    ['SÉCURITÉ', ['security']],
    ['obs', ['streamer']],
    ['2fa', ['security']],
    ['  apparence  ', ['appearance']],
    ['camera', ['video']],
    ['zzz', []],
  ])('%j finds %j', (query, ids) => {
    expect(searchSections(query).map((s) => s.id)).toEqual(ids);
  });

  test('a keyword shared by several sections keeps their navigation order', () => {
    const ids = searchSections('mot de passe').map((s) => s.id);
    expect(ids).toEqual(['account', 'security']);
  });

  test('a blank query lists every section', () => {
    expect(searchSections('   ')).toHaveLength(19);
  });

  test('the no-match text keeps the query inside no-break spaces', () => {
    expect(noMatchText(' zzz ')).toBe('Aucun réglage pour «\u00a0zzz\u00a0»');
  });
});

describe('?section=', () => {
  test.each([
    ['sessions', 'sessions'],
    ['login_history', 'login_history'],
    ['nope', 'account'],
    ['', 'account'],
    [null, 'account'],
    ['Sessions', 'account'],
    ['__proto__', 'account'],
  ])('%j opens %s', (value, id) => {
    expect(sectionFromQuery(value)).toBe(id);
  });
});

describe('Escape', () => {
  test.each([
    [{ layerOpen: true, searchFocused: true, query: 'obs' }, 'none'],
    [{ layerOpen: true, searchFocused: false, query: '' }, 'none'],
    [{ layerOpen: false, searchFocused: true, query: 'obs' }, 'clear-search'],
    [{ layerOpen: false, searchFocused: true, query: '' }, 'back'],
    [{ layerOpen: false, searchFocused: false, query: 'obs' }, 'back'],
  ] as const)('%j → %s', (state, action) => {
    expect(escapeAction(state)).toBe(action);
  });
});
