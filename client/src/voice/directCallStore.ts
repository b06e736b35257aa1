import { create } from 'zustand';

export interface IncomingCall {
  from: string;
  from_username: string;
  dm_id: string;
  call_type: string;
}

export interface DirectCallState {
  incomingCall: IncomingCall | null;
  _incomingTimer: ReturnType<typeof setTimeout> | null;
  setIncomingCall: (call: IncomingCall) => void;
  clearIncomingCall: () => void;
}

export const INCOMING_CALL_TTL_MS = 50_000;

export const useDirectCallStore = create<DirectCallState>()((set, get) => ({
  incomingCall: null,
  _incomingTimer: null,
  setIncomingCall: (call) => {
    const old = get()._incomingTimer;
    if (old) clearTimeout(old);
    const timer = setTimeout(() => set({ incomingCall: null, _incomingTimer: null }), INCOMING_CALL_TTL_MS);
    set({ incomingCall: call, _incomingTimer: timer });
  },
  clearIncomingCall: () => {
    const old = get()._incomingTimer;
    if (old) clearTimeout(old);
    set({ incomingCall: null, _incomingTimer: null });
  },
}));
