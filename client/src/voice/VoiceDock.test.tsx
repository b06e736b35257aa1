import { afterEach, expect, test } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Link, MemoryRouter } from 'react-router';
import { useAuthStore } from '../core/session/authStore';
import { FakeStream, FakeTrack } from './fakeMedia';
import { VoiceMiniPlayer } from './VoiceDock';
import { useVoiceStore } from './voiceStore';

afterEach(() => {
  useVoiceStore.setState({ joined: false, peers: [], localStream: null, videoEnabled: false, serverId: null, channelId: null });
  useAuthStore.setState({ user: null });
});

test('the mini-player shows the camera that was already on when the user leaves the channel page', async () => {
  const camera = new FakeStream([new FakeTrack('audio'), new FakeTrack('video')]) as unknown as MediaStream;
  useAuthStore.setState({ user: { id: '1', username: 'alice' } });
  useVoiceStore.setState({ joined: true, serverId: '1', channelId: '10', channelName: 'Salon vocal', peers: [], localStream: camera, videoEnabled: true });
  const { container } = render(
    <MemoryRouter initialEntries={['/servers/1/channels/10']}>
      <Link to="/friends">Amis</Link>
      <VoiceMiniPlayer />
    </MemoryRouter>,
  );
  expect(container.querySelector('video')).toBeNull();

  await userEvent.click(screen.getByRole('link', { name: 'Amis' }));

  const video = screen.getByRole('region', { name: 'Salon vocal' }).querySelector('video');
  expect(video?.srcObject).toBe(camera);
});
