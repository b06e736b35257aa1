import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import client from '../../core/session/client';
import { SaveButton } from './SaveButton';
import { SettingSwitch } from './SettingSwitch';

const emailPrefsKey = ['email-prefs'] as const;

export default function EmailsSection() {
  const prefs = useQuery({
    queryKey: emailPrefsKey,
    queryFn: async () => (await client.get('/user/email-prefs')).data as { dm_unread_notify?: boolean },
  });
  const queryClient = useQueryClient();
  const [notify, setNotify] = useState(false);
  const stored = prefs.data?.dm_unread_notify;
  useEffect(() => {
    if (typeof stored === 'boolean') setNotify(stored);
  }, [stored]);
  const save = useMutation({
    mutationFn: () => client.put('/user/email-prefs', { dm_unread_notify: notify }),
    onSuccess: () => {
      queryClient.setQueryData(emailPrefsKey, { dm_unread_notify: notify });
      toast.success('Préférences email sauvegardées');
    },
    onError: () => toast.error('Erreur lors de la sauvegarde'),
  });
  return (
    <>
      <h2>Emails</h2>
      <div className="qn-prefs-block">
        <SettingSwitch
          label="Résumé email — DMs non lus"
          hint="Reçois un email si tu as des messages directs non lus depuis plus de 24h (au plus une fois par jour)"
          checked={notify}
          onChange={setNotify}
        />
      </div>
      <SaveButton saving={save.isPending} onSave={() => save.mutate()} />
    </>
  );
}
