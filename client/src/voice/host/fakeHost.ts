// A stand-in for the desktop host's voice operations: the bridge object, the signaling states the host keeps
// per peer, and host events delivered to the page as window messages.
import { vi } from 'vitest';

export interface HostCall {
  op: string;
  args: Record<string, unknown>;
}

interface FakePeer {
  signaling: 'stable' | 'have-local-offer' | 'have-remote-offer';
  audio: string;
  hasRemote: boolean;
  closed: boolean;
  offers: number;
  pendingRestart: boolean;
  candidates: string[];
  connection: string;
  ice: string;
}

export const sdpOf = (direction: string, tag: string) => `v=0\r\no=- ${tag} 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=${direction}\r\n`;

export class FakeHost {
  calls: HostCall[] = [];
  peers = new Map<string, FakePeer>();
  /** op → reason: the host refuses it */
  refuse = new Map<string, string>();
  /** op → what its answer waits for */
  hold = new Map<string, Promise<void>>();
  /** emit a local candidate after each local description */
  trickle = true;
  private next = 1;

  install(): () => void {
    const w = window as { __QUILLNEST__?: unknown };
    const before = w.__QUILLNEST__;
    w.__QUILLNEST__ = { invoke: vi.fn((op: string, args: Record<string, unknown>) => this.invoke(op, args)), host: 'desktop' };
    return () => {
      if (before === undefined) delete w.__QUILLNEST__;
      else w.__QUILLNEST__ = before;
    };
  }

  ops(id?: string): string[] {
    return this.calls.filter((c) => id === undefined || c.args.id === id).map((c) => c.op);
  }

  emit(event: Record<string, unknown>): void {
    window.dispatchEvent(new MessageEvent('message', { data: { tag: 'quillnest-bridge', dir: 'event', event }, source: window }));
  }

  state(id: string, connection: string, ice = connection === 'connected' ? 'connected' : connection): void {
    const p = this.peers.get(id);
    if (p) Object.assign(p, { connection, ice });
    this.emit({ kind: 'voice.state', id, connection_state: connection, ice_connection_state: ice, signaling_state: p?.signaling ?? 'closed' });
  }

  private peer(id: unknown): FakePeer {
    const p = this.peers.get(String(id));
    if (!p || p.closed) throw new Error('unknown peer');
    return p;
  }

  private async invoke(op: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ op, args });
    await this.hold.get(op);
    const reason = this.refuse.get(op);
    if (reason) throw new Error(reason);
    switch (op) {
      case 'voice.peer_create': {
        const id = `p${this.next++}`;
        this.peers.set(id, { signaling: 'stable', audio: String(args.audio), hasRemote: false, closed: false, offers: 0, pendingRestart: false, candidates: [], connection: 'new', ice: 'new' });
        return { id };
      }
      case 'voice.peer_close': {
        const p = this.peers.get(String(args.id));
        if (p) p.closed = true;
        return null;
      }
      case 'voice.create_offer': {
        const p = this.peer(args.id);
        p.offers += 1;
        const restart = args.ice_restart === true || p.pendingRestart;
        p.pendingRestart = false;
        return { type: 'offer', sdp: sdpOf(p.audio, `${args.id}-${p.offers}${restart ? '-restart' : ''}`) };
      }
      case 'voice.create_answer': {
        const p = this.peer(args.id);
        if (p.signaling !== 'have-remote-offer') throw new Error('no remote offer to answer');
        return { type: 'answer', sdp: sdpOf(p.audio === 'sendrecv' ? 'sendrecv' : 'recvonly', `${args.id}-answer`) };
      }
      case 'voice.set_local_description': {
        const p = this.peer(args.id);
        const legal = { offer: ['stable', 'have-local-offer'], answer: ['have-remote-offer'], rollback: ['have-local-offer', 'have-remote-offer'] }[String(args.type)];
        if (!legal?.includes(p.signaling)) throw new Error(`set_local_description ${String(args.type)} in ${p.signaling}`);
        if (args.type === 'rollback' && p.signaling === 'have-remote-offer') p.hasRemote = false;
        p.signaling = args.type === 'offer' ? 'have-local-offer' : 'stable';
        this.signaled(String(args.id), p);
        if (this.trickle && args.type !== 'rollback') {
          const id = String(args.id);
          queueMicrotask(() => this.emit({ kind: 'voice.ice_candidate', id, candidate: `candidate:1 1 udp 2122260223 10.0.0.${this.next} 5000${p.offers} typ host`, sdp_mid: '0', sdp_mline_index: 0 }));
        }
        return null;
      }
      case 'voice.set_remote_description': {
        const p = this.peer(args.id);
        const legal = { offer: ['stable', 'have-remote-offer'], answer: ['have-local-offer'] }[String(args.type)];
        if (!legal?.includes(p.signaling)) throw new Error(`set_remote_description ${String(args.type)} in ${p.signaling}`);
        p.signaling = args.type === 'offer' ? 'have-remote-offer' : 'stable';
        p.hasRemote = true;
        this.signaled(String(args.id), p);
        return null;
      }
      case 'voice.add_ice_candidate': {
        const p = this.peer(args.id);
        if (!p.hasRemote) throw new Error('candidate before any remote description');
        p.candidates.push(String(args.candidate));
        return null;
      }
      case 'voice.restart_ice':
        this.peer(args.id).pendingRestart = true;
        return null;
      case 'voice.output_devices':
        return [
          { id: 'alsa_output.usb', label: 'Casque USB' },
          { id: 'alsa_output.pci', label: 'Haut-parleurs' },
        ];
      case 'voice.get_stats':
        return {
          connection_state: 'connected',
          ice_connection_state: 'connected',
          signaling_state: 'stable',
          inbound: { bytes_received: 4200, packets_received: 42, audio_level: 0.25 },
          outbound: { bytes_sent: 3900, packets_sent: 39 },
        };
      default:
        return null;
    }
  }

  private signaled(id: string, p: FakePeer): void {
    this.emit({ kind: 'voice.state', id, connection_state: p.connection, ice_connection_state: p.ice, signaling_state: p.signaling });
  }
}
