import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { useGatewayStore, type GatewayMessage } from '../core/gateway/gateway';
import { DirectCallLayer } from './DirectCallLayer';
import { DmCallButtons } from './DmCall';
import { useDirectCallStore } from './directCallStore';
import { WEBRTC_MISSING, setPeerConnectionFactory } from './rtc';

const sent: GatewayMessage[] = [];
const restores: (() => void)[] = [];
beforeEach(() => {
  sent.length = 0;
  useGatewayStore.setState({ send: (m) => void sent.push(m) });
});
afterEach(() => {
  restores.splice(0).forEach((r) => r());
  useDirectCallStore.getState().setIncomingCall(null);
  useDirectCallStore.setState({ pendingAccept: null, callState: 'idle', dmId: null });
});

function shell() {
  render(
    <MemoryRouter initialEntries={['/friends']}>
      <DirectCallLayer />
      <Routes>
        <Route path="/friends" element={<p>amis</p>} />
        <Route path="/dms/:id" element={<p>conversation</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

const ring = (callType: 'voice' | 'video' = 'voice') =>
  useDirectCallStore.getState().setIncomingCall({ fromUserId: '2', fromUsername: 'bob', dmId: 'd9', callType });

describe('incoming call overlay', () => {
  test('accepting hands the call to the conversation page', () => {
    restores.push(setPeerConnectionFactory(() => ({}) as RTCPeerConnection));
    shell();
    act(() => ring('video'));
    expect(screen.getByText('Appel vidéo entrant...')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Accepter' }));
    expect(useDirectCallStore.getState()).toMatchObject({ incomingCall: null, pendingAccept: { fromUserId: '2', callType: 'video' } });
    expect(screen.getByText('conversation')).toBeInTheDocument();
  });

  test('without WebRTC it explains, cannot accept, and still refuses', () => {
    restores.push(setPeerConnectionFactory(null));
    shell();
    act(() => ring());
    expect(screen.getByText('Appel vocal entrant...')).toBeInTheDocument();
    expect(screen.getByText(WEBRTC_MISSING)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Accepter' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Refuser' }));
    expect(sent).toEqual([{ type: 'DM_CALL_DECLINE', to: '2', dm_id: 'd9' }]);
    expect(screen.queryByText('Appel vocal entrant...')).toBeNull();
  });
});

test('header buttons: a call in another conversation disables them; a call here turns them into hang-up', () => {
  useDirectCallStore.setState({ callState: 'calling', dmId: 'd1', callType: 'video' });
  const { rerender } = render(<DmCallButtons dmId="d2" partnerId="3" />);
  expect(screen.getByRole('button', { name: 'Démarrer un appel vidéo' })).toHaveAttribute('aria-disabled', 'true');
  rerender(<DmCallButtons dmId="d1" partnerId="2" />);
  expect(screen.getByRole('button', { name: "Terminer l'appel vidéo" })).not.toHaveAttribute('aria-disabled');
});
