import { afterEach, describe, expect, test } from 'vitest';
import { render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { setPeerConnectionFactory } from './rtc';
import VoiceChannelPage, { participantCountText } from './VoiceChannelPage';
import { useVoiceStore } from './voiceStore';

const restores: (() => void)[] = [];
afterEach(() => {
  restores.splice(0).forEach((r) => r());
  useVoiceStore.setState({ roomParticipants: {}, error: null });
});

function page(type = 'voice') {
  render(
    <MemoryRouter>
      <VoiceChannelPage serverId="1" channelId="10" channelName="Salon vocal" channelType={type} />
    </MemoryRouter>,
  );
}

describe('before joining', () => {
  test.each([
    [0, 'Aucun participant pour le moment'],
    [1, '1 participant dans ce canal'],
    [3, '3 participants dans ce canal'],
  ])('%i in the room: %s', (n, text) => {
    expect(participantCountText(n)).toBe(text);
  });

  test('a video channel offers the camera, checked; the join button and the hint are there', () => {
    restores.push(setPeerConnectionFactory(() => ({}) as RTCPeerConnection));
    useVoiceStore.setState({ roomParticipants: { '10': [{ userId: '2', username: 'bob', avatar: null, muted: false, video: false, screen: false }] } });
    page('video');
    expect(screen.getByText('1 participant dans ce canal')).toBeInTheDocument();
    expect(screen.getByRole('checkbox', { name: 'Activer la caméra à la connexion' })).toBeChecked();
    expect(screen.getByRole('button', { name: 'Rejoindre le vocal' })).toBeEnabled();
    expect(screen.getByText("Votre navigateur peut demander l'accès au microphone")).toBeInTheDocument();
  });

  test('without WebRTC the page explains why and cannot join', () => {
    restores.push(setPeerConnectionFactory(null));
    page();
    expect(screen.getByText('Le vocal et les appels ne sont pas disponibles ici : ce moteur web ne prend pas en charge WebRTC.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Rejoindre le vocal' })).toBeDisabled();
    expect(screen.queryByRole('checkbox')).toBeNull();
  });
});
