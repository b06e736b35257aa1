import { afterEach, describe, expect, test, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { MEDIA_LINGER_MS, mediaRoute, useMediaSrc } from './media';

const service = mockService();
const O = 'http://svc.test';

describe('where a file is loaded from', () => {
  test.each<[string, boolean, ReturnType<typeof mediaRoute>]>([
    ['/uploads/a1/chat.png', false, { kind: 'direct', src: '/uploads/a1/chat.png' }],
    ['/uploads/a1/chat.png', true, { kind: 'fetch', url: `${O}/uploads/a1/chat.png` }],
    [`${O}/uploads/a1/chat.png`, true, { kind: 'fetch', url: `${O}/uploads/a1/chat.png` }],
    [`${O}/uploads/a1/chat.png`, false, { kind: 'direct', src: '/uploads/a1/chat.png' }],
    ['https://cdn.example/x.png', true, { kind: 'direct', src: 'https://cdn.example/x.png' }],
    ['//evil.example/x.png', true, { kind: 'direct', src: '//evil.example/x.png' }],
    [`${O}.evil.example/x.png`, true, { kind: 'direct', src: `${O}.evil.example/x.png` }],
  ])('%s (bearer %s)', (url, bearer, expected) => {
    expect(mediaRoute(url, bearer, O)).toEqual(expected);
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
