import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { MEDIA_LINGER_MS, mediaRoute, serviceFileUrl, useMediaSrc } from './media';

const service = mockService();
const O = 'http://svc.test';

describe('where a file is loaded from', () => {
  test.each<[string, boolean, ReturnType<typeof mediaRoute>]>([
    ['/uploads/a1/chat.png', false, { kind: 'direct', src: '/uploads/a1/chat.png' }],
    ['/uploads/a1/chat.png', true, { kind: 'fetch', url: `${O}/uploads/a1/chat.png` }],
    [`${O}/uploads/a1/chat.png`, true, { kind: 'fetch', url: `${O}/uploads/a1/chat.png` }],
    [`${O}/uploads/a1/chat.png`, false, { kind: 'direct', src: '/uploads/a1/chat.png' }],
    ['https://cdn.example/x.png', true, { kind: 'direct', src: 'https://cdn.example/x.png' }],
    ['data:image/png;base64,AA', true, { kind: 'direct', src: 'data:image/png;base64,AA' }],
    ['blob:quillnest://localhost/9', true, { kind: 'direct', src: 'blob:quillnest://localhost/9' }],
    [`${O}.evil.example/x.png`, true, { kind: 'direct', src: `${O}.evil.example/x.png` }],
    ['//evil.example/x.png', true, null],
    ['/\\evil.example/x.png', false, null],
    ['javascript:alert(1)', false, null],
    ['quillnest://localhost/uploads/a1/chat.png', true, null],
    ['uploads/a1/chat.png', true, null],
    [' https://cdn.example/x.png', true, null],
  ])('%s (bearer %s)', (url, bearer, expected) => {
    expect(mediaRoute(url, bearer, O)).toEqual(expected);
  });
});

describe('the address of a stored file, for a link or a share', () => {
  test.each<[string | null | undefined, boolean, string | undefined]>([
    ['/uploads/a1/chat.png', true, `${O}/uploads/a1/chat.png`],
    ['/uploads/a1/chat.png', false, `${window.location.origin}/uploads/a1/chat.png`],
    [`${O}/uploads/a1/chat.png`, true, `${O}/uploads/a1/chat.png`],
    ['https://cdn.example/x.png', true, 'https://cdn.example/x.png'],
    ['http://cdn.example/x.png', false, 'http://cdn.example/x.png'],
    ['data:image/png;base64,AA', true, 'data:image/png;base64,AA'],
    ['blob:quillnest://localhost/9', true, 'blob:quillnest://localhost/9'],
    ['javascript:alert(1)', true, undefined],
    ['JavaScript:alert(1)', false, undefined],
    ['file:///etc/passwd', true, undefined],
    ['', true, undefined],
    [null, true, undefined],
    [undefined, false, undefined],
  ])('%s (bearer %s) → %s', (url, bearer, expected) => {
    expect(serviceFileUrl(url, bearer, O)).toBe(expected);
  });
});

function Pic({ url }: { url: string }) {
  const src = useMediaSrc(url);
  return src ? <img alt="pic" src={src} /> : <span>chargement</span>;
}

afterEach(() => vi.useRealTimers());

test('in the host an upload is fetched once with the bearer, shared, and its object URL revoked after the last user', async () => {
  enterDesktopHost();
  localStorage.setItem('access_token', 'tok');
  const auth: (string | null)[] = [];
  service.use(
    http.get(`${__SERVICE_ORIGIN__}/uploads/a1/chat.png`, ({ request }) => {
      auth.push(request.headers.get('authorization'));
      return new HttpResponse(new Blob(['png'], { type: 'image/png' }));
    }),
  );
  const created = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:quillnest://localhost/1');
  const revoked = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
  const view = render(
    <>
      <Pic url="/uploads/a1/chat.png" />
      <Pic url="/uploads/a1/chat.png" />
    </>,
  );
  await waitFor(() => expect(screen.getAllByRole('img', { name: 'pic' })).toHaveLength(2));
  expect(screen.getAllByRole('img', { name: 'pic' })[0]).toHaveAttribute('src', 'blob:quillnest://localhost/1');
  expect(auth).toEqual(['Bearer tok']);
  expect(created).toHaveBeenCalledTimes(1);
  vi.useFakeTimers();
  view.unmount();
  vi.advanceTimersByTime(MEDIA_LINGER_MS);
  await vi.waitFor(() => expect(revoked).toHaveBeenCalledWith('blob:quillnest://localhost/1'));
});
