import { create } from 'zustand';

export interface ConfirmOptions {
  message: string;
  title?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

interface Pending extends Required<Omit<ConfirmOptions, 'title'>> {
  title?: string;
  resolve: (answer: boolean) => void;
}

interface ConfirmState {
  pending: Pending | null;
  answer: (yes: boolean) => void;
}

export const useConfirmStore = create<ConfirmState>()((set, get) => ({
  pending: null,
  answer: (yes) => {
    const p = get().pending;
    if (!p) return;
    set({ pending: null });
    p.resolve(yes);
  },
}));

/** One question at a time: a new one replaces the open one, whose promise then never settles. */
export function ask(options: string | ConfirmOptions): Promise<boolean> {
  const o = typeof options === 'string' ? { message: options } : options;
  return new Promise((resolve) => {
    useConfirmStore.setState({
      pending: {
        message: o.message,
        title: o.title,
        confirmLabel: o.confirmLabel ?? 'Confirmer',
        cancelLabel: o.cancelLabel ?? 'Annuler',
        danger: o.danger ?? false,
        resolve,
      },
    });
  });
}
