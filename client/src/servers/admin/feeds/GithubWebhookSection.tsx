import { useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../../core/session/client';
import { useCopied } from '../../../shared/useCopied';
import { shareableOrigin } from '../../../core/session/env';
import { generateSecret, githubWebhookUrl, secretUsable } from './feedModel';
import { feedsApi } from './feedsApi';

/** The incoming GitHub webhook of a channel. The secret lives in this component only and is shown once. */
export function GithubWebhookSection({ serverId, channelId }: { serverId: string; channelId: string }) {
  const [secret, setSecret] = useState('');
  const [url, setUrl] = useState<string | null>(null);
  const [copied, copyText] = useCopied();

  const save = useMutation({
    mutationFn: (token: string) => feedsApi.setGithubSecret(serverId, channelId, token).then(() => token),
    onSuccess: (token) => {
      setUrl(githubWebhookUrl(shareableOrigin(), channelId, token));
      setSecret('');
      toast.success('Token enregistré');
    },
    onError: (e) => toast.error(errorText(e, 'Erreur enregistrement token')),
  });

  const copy = async () => {
    if (!url) return;
    if (await copyText(url)) toast.success('URL copiée');
    else toast.error('Copie impossible');
  };

  return (
    <section className="qn-settings-block" aria-label="Webhooks GitHub entrants">
      <h3>Webhooks GitHub entrants</h3>
      {!channelId ? (
        <p className="qn-settings-empty">Sélectionnez un canal pour obtenir l'URL du webhook GitHub.</p>
      ) : url ? (
        <>
          <p>URL du webhook — copiez-la maintenant, le secret ne sera plus jamais affiché</p>
          <div className="qn-settings-row">
            <input type="text" readOnly aria-label="URL du webhook" className="qn-settings-grow" value={url} onFocus={(e) => e.target.select()} />
            <button type="button" className="qn-settings-button" onClick={() => void copy()}>
              {copied ? 'Copié !' : 'Copier'}
            </button>
          </div>
          <button type="button" className="qn-settings-button" onClick={() => setUrl(null)}>
            Générer un nouveau secret
          </button>
        </>
      ) : (
        <>
          <p>1. Générer un secret pour ce canal</p>
          <div className="qn-settings-row">
            <input
              type="text"
              aria-label="Secret du webhook"
              className="qn-settings-grow"
              placeholder="Cliquez sur Générer, ou saisissez un secret (min. 16 caractères)"
              autoComplete="off"
              spellCheck={false}
              value={secret}
              onChange={(e) => setSecret(e.target.value)}
            />
            <button type="button" className="qn-settings-button" onClick={() => setSecret(generateSecret())}>
              Générer
            </button>
          </div>
          <button type="button" className="qn-settings-primary" disabled={!secretUsable(secret) || save.isPending} onClick={() => save.mutate(secret.trim())}>
            {save.isPending ? 'Enregistrement...' : "Enregistrer et générer l'URL"}
          </button>
        </>
      )}
      {channelId && (
        <small>
          Dans le dépôt GitHub : Settings → Webhooks → Add webhook, collez l'URL, Content type <code>application/json</code>. Événements supportés : <code>push</code>,{' '}
          <code>pull_request</code>, <code>issues</code>
        </small>
      )}
    </section>
  );
}
