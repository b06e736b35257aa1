import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BadgeCheck, ExternalLink, Unlink } from 'lucide-react';
import client, { errorText } from '../../core/session/client';
import { Dialog } from '../../shared/Dialog';
import { accountKeys } from './accountKeys';
import { PLATFORMS, profileLink, safeWebUrl, type Platform } from './accountModel';
import './account.css';

interface ConnectedAccount {
  platform: string;
  platform_username: string;
  platform_url: string | null;
  verified?: boolean;
}

const fetchAccounts = async () => (await client.get<ConnectedAccount[]>('/user/connected-accounts')).data;

function ConnectDialog({ platform, onClose }: { platform: Platform; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [error, setError] = useState('');
  const connect = useMutation({
    mutationFn: (platformUrl: string | null) =>
      client.post('/user/connected-accounts', { platform: platform.id, platform_username: name.trim(), platform_url: platformUrl }),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: accountKeys.connectedAccounts() });
      toast.success('Compte connecté');
      onClose();
    },
    onError: (err) => toast.error(errorText(err, 'Erreur')),
  });
  const submit = (e: React.FormEvent) => {
    e.preventDefault();
    const link = profileLink(platform.id, name, url);
    if (!link.ok) {
      setError(link.error);
      return;
    }
    connect.mutate(link.url);
  };
  const title = `Connecter ${platform.label} ${platform.mark}`;
  return (
    <Dialog title={title} onClose={onClose}>
      <form className="qn-acc" onSubmit={submit}>
        <h2>{title}</h2>
        <label>
          Nom d&apos;utilisateur
          <input value={name} placeholder={platform.placeholder} autoFocus onChange={(e) => setName(e.target.value)} />
        </label>
        <label>
          URL du profil (optionnel)
          <input
            value={url}
            type="url"
            placeholder="https://..."
            aria-invalid={!!error}
            onChange={(e) => {
              setUrl(e.target.value);
              setError('');
            }}
          />
        </label>
        {error && (
          <p className="qn-acc-error" role="alert">
            {error}
          </p>
        )}
        <div className="qn-acc-row">
          <button type="button" onClick={onClose}>
            Annuler
          </button>
          <button type="submit" className="qn-acc-primary" disabled={!name.trim() || connect.isPending}>
            {connect.isPending ? 'Connexion...' : 'Connecter'}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

export default function ConnectedSection() {
  const queryClient = useQueryClient();
  const [connecting, setConnecting] = useState<Platform | null>(null);
  const { data: accounts = [] } = useQuery({ queryKey: accountKeys.connectedAccounts(), queryFn: fetchAccounts, staleTime: 30_000 });
  const disconnect = async (platform: string) => {
    try {
      await client.delete(`/user/connected-accounts/${encodeURIComponent(platform)}`);
      void queryClient.invalidateQueries({ queryKey: accountKeys.connectedAccounts() });
      toast.success('Compte déconnecté');
    } catch {
      // the row stays as it was
    }
  };
  return (
    <div className="qn-acc">
      <h2>Comptes connectés</h2>
      <p className="qn-acc-muted">Connectez vos comptes externes pour les afficher sur votre profil.</p>
      <ul className="qn-acc-list">
        {PLATFORMS.map((p) => {
          const account = Array.isArray(accounts) ? accounts.find((a) => a.platform === p.id) : undefined;
          const link = safeWebUrl(account?.platform_url);
          return (
            <li key={p.id} className="qn-acc-item" aria-label={p.label}>
              <span aria-hidden="true">{p.mark}</span>
              <span className="qn-acc-grow">
                <strong>{p.label}</strong>
                {account && (
                  <span className="qn-acc-muted">
                    {' '}
                    {account.platform_username}
                    {account.verified && <BadgeCheck size={14} aria-label="Vérifié" role="img" />}
                  </span>
                )}
              </span>
              {account ? (
                <>
                  {link && (
                    <a href={link} target="_blank" rel="noopener noreferrer" aria-label={`Ouvrir le profil ${p.label}`}>
                      <ExternalLink size={16} aria-hidden="true" />
                    </a>
                  )}
                  <button type="button" aria-label={`Déconnecter ${p.label}`} onClick={() => void disconnect(p.id)}>
                    <Unlink size={16} aria-hidden="true" />
                  </button>
                </>
              ) : (
                <button type="button" aria-label={`Connecter ${p.label}`} onClick={() => setConnecting(p)}>
                  {' '}
                  Connecter
                </button>
              )}
            </li>
          );
        })}
      </ul>
      {connecting && <ConnectDialog key={connecting.id} platform={connecting} onClose={() => setConnecting(null)} />}
    </div>
  );
}
