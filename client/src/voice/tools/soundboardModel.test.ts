import { expect, test, vi } from 'vitest';
import { http, HttpResponse } from 'msw';
import { enterDesktopHost, mockService } from '../../test/msw';
import { playSound } from './soundboardModel';

const service = mockService();

test('in the desktop host a stored sound plays from memory, fetched with the bearer, at the chosen volume', async () => {
  enterDesktopHost();
  localStorage.setItem('access_token', 'tok');
  const auth: (string | null)[] = [];
  service.use(
    http.get(`${__SERVICE_ORIGIN__}/uploads/s1/sound.ogg`, ({ request }) => {
      auth.push(request.headers.get('authorization'));
      return new HttpResponse(new Blob(['ogg'], { type: 'audio/ogg' }));
    }),
  );
  vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:quillnest://localhost/s1');
  const play = vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue();
  const audio = playSound('/uploads/s1/sound.ogg', 40)!;
  expect(audio.volume).toBe(0.4);
  await vi.waitFor(() => expect(play).toHaveBeenCalled());
  expect(audio.src).toBe('blob:quillnest://localhost/s1');
  expect(auth).toEqual(['Bearer tok']);
});
