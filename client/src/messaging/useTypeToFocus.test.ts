import { describe, expect, test } from 'vitest';
import { composerTarget, typesIntoComposer } from './useTypeToFocus';

const key = (k: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey', boolean>> = {}) => ({ key: k, ctrlKey: false, metaKey: false, altKey: false, ...mods });

describe('type-to-focus', () => {
  test.each([
    [key('a'), true],
    [key('É'), true],
    [key('1'), true],
    [key(' '), false],
    [key('?'), false],
    [key('Enter'), false],
    [key('ArrowUp'), false],
    [key('a', { ctrlKey: true }), false],
    [key('a', { metaKey: true }), false],
    [key('a', { altKey: true }), false],
  ])('%j → %s', (e, expected) => {
    expect(typesIntoComposer(e)).toBe(expected);
  });

  test.each([
    ['<input aria-label="x" />', 'input'],
    ['<textarea></textarea>', 'textarea'],
    ['<div contenteditable="true" tabindex="0"></div>', 'div'],
  ])('not while the focus is in %s', (html, selector) => {
    document.body.innerHTML = html;
    document.querySelector<HTMLElement>(selector)!.focus();
    expect(typesIntoComposer(key('a'))).toBe(false);
    document.body.innerHTML = '';
  });

  test.each(['dialog', 'alertdialog', 'menu'])('not while a %s is open', (role) => {
    document.body.innerHTML = `<div role="${role}"></div>`;
    expect(typesIntoComposer(key('a'))).toBe(false);
    document.body.innerHTML = '';
  });

  test.each([
    ['thread first', '<textarea data-message-input id="main"></textarea><textarea data-composer="forum-reply" id="reply"></textarea><div data-composer="thread"><textarea id="thread"></textarea></div>', 'thread'],
    ['then a forum reply box', '<textarea data-message-input id="main"></textarea><textarea data-composer="forum-reply" id="reply"></textarea>', 'reply'],
    ['else the main composer', '<textarea data-message-input id="main"></textarea>', 'main'],
    ['or none', '<textarea id="other"></textarea>', null],
  ])('target: %s', (_n, html, id) => {
    document.body.innerHTML = html;
    expect(composerTarget()?.id ?? null).toBe(id);
    document.body.innerHTML = '';
  });
});
