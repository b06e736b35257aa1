// Live captions from the browser's speech recognition, kept on this page only (never sent).
export interface RecognitionLike {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((e: { resultIndex: number; results: ArrayLike<{ isFinal: boolean; 0: { transcript: string } }> }) => void) | null;
  onerror: ((e: { error: string }) => void) | null;
  onend: (() => void) | null;
  start: () => void;
  stop: () => void;
}

type RecognitionCtor = new () => RecognitionLike;

export function recognitionCtor(): RecognitionCtor | null {
  const w = globalThis as { SpeechRecognition?: RecognitionCtor; webkitSpeechRecognition?: RecognitionCtor };
  return w.SpeechRecognition ?? w.webkitSpeechRecognition ?? null;
}

export const FATAL_ERRORS = ['not-allowed', 'audio-capture', 'network', 'service-not-allowed'];

export interface Captions {
  finals: string[];
  interim: string;
}

/** Starts recognition in French; restarts it when it ends while on; returns what stops it. */
export function startCaptions(make: () => RecognitionLike, onChange: (c: Captions) => void, onFatal: () => void): () => void {
  let on = true;
  const state: Captions = { finals: [], interim: '' };
  const rec = make();
  rec.lang = 'fr-FR';
  rec.continuous = true;
  rec.interimResults = true;
  rec.onresult = (e) => {
    let interim = '';
    for (let i = e.resultIndex; i < e.results.length; i++) {
      const r = e.results[i]!;
      const text = r[0].transcript.trim();
      if (r.isFinal) {
        if (text) state.finals = [...state.finals, text].slice(-4);
      } else interim += r[0].transcript;
    }
    state.interim = interim.trim();
    onChange({ ...state });
  };
  rec.onerror = (e) => {
    if (FATAL_ERRORS.includes(e.error)) {
      on = false;
      onFatal();
    }
  };
  rec.onend = () => {
    if (!on) return;
    try {
      rec.start();
    } catch {
      on = false;
      onFatal();
    }
  };
  rec.start();
  return () => {
    on = false;
    try {
      rec.stop();
    } catch {
      // already stopped
    }
  };
}
