import { describe, expect, test } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { enterDesktopHost } from '../test/msw';
import { inAppTarget, useInAppLinks } from './useInAppLinks';

const SVC = __SERVICE_ORIGIN__;
const PAGE = window.location.origin;

describe('which clicked links open in place', () => {
  test.each<[string, boolean, string | null]>([
    [`${SVC}/servers/1/channels/7?highlight=9`, true, '/servers/1/channels/7?highlight=9'],
    [`${SVC}/dms/groups/g1?highlight=m4#fin`, true, '/dms/groups/g1?highlight=m4#fin'],
    [`${SVC}/invite/abc`, true, '/invite/abc'],
    [`${PAGE}/dms/5?highlight=2`, true, '/dms/5?highlight=2'],
    [`${SVC}/uploads/a1/chat.png`, true, null],
    [`${SVC}/api/webhook/1/tok`, true, null],
    [`${SVC}/servers/1/channels/7/nope`, true, null],
    ['https://elsewhere.example/servers/1/channels/7', true, null],
    ['javascript:alert(1)', true, null],
    ['pas une adresse', true, null],
    // in a browser the service is the page's origin; the build's origin is not the public one there
    [`${PAGE}/servers/1/channels/7`, false, '/servers/1/channels/7'],
    [`${SVC}/servers/1/channels/7`, false, null],
  ])('%s (host %s) → %s', (href, host, expected) => {
    if (host) enterDesktopHost();
    expect(inAppTarget(href)).toBe(expected);
  });
});

function Page() {
  useInAppLinks();
  const { pathname, search } = useLocation();
  return (
    <>
      <output aria-label="adresse">{pathname + search}</output>
      <a href={`${SVC}/servers/1/channels/7?highlight=9`} target="_blank" rel="noreferrer">message</a>
      <a href={`${SVC}/servers/1/channels/7`} download="x">fichier</a>
      <a href="https://elsewhere.example/" target="_blank" rel="noreferrer">ailleurs</a>
    </>
  );
}

test('a plain click on a service link navigates in place; a modified click, a download and another site are left alone', () => {
  enterDesktopHost();
  render(
    <MemoryRouter initialEntries={['/friends']}>
      <Page />
    </MemoryRouter>,
  );
  const where = () => screen.getByRole('status', { name: 'adresse' }).textContent;
  expect(fireEvent.click(screen.getByRole('link', { name: 'message' }), { ctrlKey: true })).toBe(true);
  expect(fireEvent.click(screen.getByRole('link', { name: 'fichier' }))).toBe(true);
  expect(fireEvent.click(screen.getByRole('link', { name: 'ailleurs' }))).toBe(true);
  expect(where()).toBe('/friends');
  expect(fireEvent.click(screen.getByRole('link', { name: 'message' }))).toBe(false);
  expect(where()).toBe('/servers/1/channels/7?highlight=9');
});
