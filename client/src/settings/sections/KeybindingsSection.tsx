import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import client from '../../core/session/client';
import { accountKeys } from './accountKeys';
import { IDLE_CAPTURE, KEYBINDING_ACTIONS, captureStep, shownCombo, type CaptureState } from './keybindingCapture';

const keybindingsKey = accountKeys.keybindings();

interface StoredBinding {
  action: string;
  key_combo: string;
}

export default function KeybindingsSection() {
  const queryClient = useQueryClient();
  const { data } = useQuery({
    queryKey: keybindingsKey,
    queryFn: async () => (await client.get('/user/keybindings')).data as StoredBinding[],
    staleTime: 30_000,
  });
  const stored = new Map((Array.isArray(data) ? data : []).map((b) => [b.action, b.key_combo]));
  const [capturing, setCapturing] = useState<string | null>(null);
  const [combo, setCombo] = useState<string | null>(null);

  const refresh = () => queryClient.invalidateQueries({ queryKey: keybindingsKey });
  const reset = async (action: string) => {
    try {
      await client.delete(`/user/keybindings/${encodeURIComponent(action)}`);
    } catch {
      // the stored combination stays, and shows
    }
    await refresh();
  };

  // Every key goes to the capture, before any other shortcut (zoom, the page's Escape) can see it.
  const state = useRef<CaptureState>(IDLE_CAPTURE);
  useEffect(() => {
    if (!capturing) return;
    state.current = IDLE_CAPTURE;
    let saving = false;
    const save = async (key_combo: string) => {
      saving = true;
      try {
        await client.post('/user/keybindings', { action: capturing, key_combo });
        await refresh();
        setCapturing(null);
        toast.success('Raccourci enregistré');
      } catch {
        toast.error('Erreur');
        setCombo(null);
      } finally {
        saving = false;
      }
    };
    const handle = (type: 'down' | 'up') => (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (saving || e.repeat) return;
      const step = captureStep(state.current, type, e);
      state.current = step.state;
      if (step.effect.kind === 'cancel') setCapturing(null);
      else if (step.effect.kind === 'save') void save(step.effect.combo);
      else if (type === 'down') setCombo(step.state.combo);
    };
    const down = handle('down');
    const up = handle('up');
    // A release lost to another window would keep the capture waiting forever.
    const blur = () => (state.current = IDLE_CAPTURE);
    window.addEventListener('keydown', down, true);
    window.addEventListener('keyup', up, true);
    window.addEventListener('blur', blur);
    return () => {
      window.removeEventListener('keydown', down, true);
      window.removeEventListener('keyup', up, true);
      window.removeEventListener('blur', blur);
      setCombo(null);
    };
    // refresh only invalidates a fixed key
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [capturing]);

  return (
    <>
      <h2>Raccourcis clavier</h2>
      <p className="qn-prefs-hint">Cliquez sur un raccourci pour le modifier, puis appuyez sur la nouvelle combinaison de touches.</p>
      <ul className="qn-prefs-block qn-keybindings">
        {KEYBINDING_ACTIONS.map((b) => {
          const own = stored.get(b.action);
          const active = capturing === b.action;
          return (
            <li key={b.action} className="qn-prefs-row">
              <span>{b.label}</span>
              <span className="qn-keybindings__keys" data-key-capture={active ? '' : undefined}>
                {active && (
                  <span className="qn-prefs-hint" aria-live="polite">
                    {combo ? `Combinaison : ${combo} — relâchez pour valider` : 'Appuyez sur la nouvelle combinaison... (Échap pour annuler)'}
                  </span>
                )}
                <button
                  type="button"
                  className="qn-prefs-button qn-prefs-mono"
                  aria-label={active ? 'Annuler' : `${b.label} : ${shownCombo(own, b.default)}`}
                  onClick={() => setCapturing(active ? null : b.action)}
                >
                  {active ? 'Annuler' : shownCombo(own, b.default)}
                </button>
                {own && !active && (
                  <button type="button" className="qn-prefs-button" onClick={() => reset(b.action)}>
                    Remettre par défaut ({b.default})
                  </button>
                )}
              </span>
            </li>
          );
        })}
      </ul>
    </>
  );
}
