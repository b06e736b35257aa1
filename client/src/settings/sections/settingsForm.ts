import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useUserSettings } from '../../messaging';
import { saveUserSettings } from './saveUserSettings';

type Fields = Record<string, string | number | boolean>;

/** The section's fields from the stored settings: a missing field, or one of another type, takes its default. */
export function pickFields<T extends Fields>(stored: unknown, defaults: T): T {
  const source = stored && typeof stored === 'object' ? (stored as Record<string, unknown>) : {};
  const out: Fields = { ...defaults };
  for (const key of Object.keys(defaults)) {
    if (typeof source[key] === typeof defaults[key]) out[key] = source[key] as string | number | boolean;
  }
  return out as T;
}

/**
 * One section's form over the user settings: filled once when the settings arrive, saved with only its own
 * fields. A failed save keeps the edits and says nothing.
 */
export function useSettingsForm<T extends Fields>(defaults: T) {
  const { data } = useUserSettings();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<T>(() => pickFields(data, defaults));
  const filled = useRef(data !== undefined);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (filled.current || data === undefined) return;
    filled.current = true;
    setForm(pickFields(data, defaults));
    // The defaults are a constant of the section.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [data]);

  const update = (patch: Partial<T>) => setForm((f) => ({ ...f, ...patch }));
  const save = async () => {
    setSaving(true);
    try {
      await saveUserSettings(queryClient, form);
      toast.success('Sauvegardé');
    } catch {
      // the edits stay in the form for another try
    } finally {
      setSaving(false);
    }
  };
  return { form, update, save, saving };
}
