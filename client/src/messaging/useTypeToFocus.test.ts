import { describe, expect, test } from 'vitest';
import { typesIntoComposer } from './useTypeToFocus';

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
});
