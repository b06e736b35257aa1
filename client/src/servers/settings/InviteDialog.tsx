import { useState } from 'react';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { Check, Copy, Share2, Trash2, X } from 'lucide-react';
import { errorText } from '../../core/session/client';
import { Dialog } from '../../shared/Dialog';
import { useCopied } from '../../shared/useCopied';
import { useQrCode } from '../../shared/useQrCode';
import { serverKeys } from '../queryKeys';
import { settingsApi } from './settingsApi';
import { EXPIRY_CHOICES, USE_CHOICES, inviteLink, inviteRemaining, inviteSummary, usesLabel } from './settingsModel';
import './settings.css';

/** The link as a QR code, drawn here: no outside service sees the invite. */
function QrCode({ text }: { text: string }) {
  const src = useQrCode(text, { width: 140, margin: 1, dark: '#ffffff', light: '#1e1f29' });
  return (
    <figure className="qn-invite-qr" data-sensitive="true">
      {src && <img src={src} alt="QR Code" width={140} height={140} />}
      <figcaption>Scanner pour rejoindre</figcaption>
    </figure>
  );
}

export default function InviteDialog({ serverId, serverName, onClose }: { serverId: string; serverName: string; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [hours, setHours] = useState<number | null>(168);
  const [uses, setUses] = useState<number | null>(null);
  const [link, setLink] = useState<string | null>(null);
  const [showList, setShowList] = useState(false);
  const [copied, copy] = useCopied();
  const invites = useQuery({ queryKey: serverKeys.invites(serverId), queryFn: () => settingsApi.invites(serverId), enabled: showList });
  const refresh = () => queryClient.invalidateQueries({ queryKey: serverKeys.invites(serverId) });
  const create = useMutation({
    mutationFn: () => settingsApi.createInvite(serverId, { max_uses: uses, expires_hours: hours }),
    onSuccess: (r) => {
      setLink(inviteLink(r.code));
      void refresh();
    },
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const revoke = useMutation({
    mutationFn: (code: string) => settingsApi.revokeInvite(serverId, code),
    onSuccess: () => void refresh(),
    onError: (e) => toast.error(errorText(e, 'Erreur')),
  });
  const share = typeof navigator.share === 'function';

  return (
    <Dialog title={`Inviter sur ${serverName}`} onClose={onClose}>
      <div className="qn-settings-row">
        <h2 className="qn-settings-grow">{`Inviter sur ${serverName}`}</h2>
        <button type="button" className="qn-settings-icon-button" aria-label="Fermer" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      <p>Partage un lien pour rejoindre le serveur</p>
      <label>
        Expiration
        <select value={hours === null ? '' : String(hours)} onChange={(e) => setHours(e.target.value === '' ? null : Number(e.target.value))}>
          {EXPIRY_CHOICES.map((c) => (
            <option key={c.label} value={c.hours === null ? '' : String(c.hours)}>
              {c.label}
            </option>
          ))}
        </select>
      </label>
      <label>
        Utilisations max
        <select value={uses === null ? '' : String(uses)} onChange={(e) => setUses(e.target.value === '' ? null : Number(e.target.value))}>
          {USE_CHOICES.map((c) => (
            <option key={c.label} value={c.uses === null ? '' : String(c.uses)}>
              {c.label}
            </option>
          ))}
        </select>
      </label>
      {!link ? (
        <>
          <p>Configurez les paramètres puis générez un lien.</p>
          <div className="qn-dialog-buttons">
            <button type="button" className="qn-primary" disabled={create.isPending} onClick={() => create.mutate()}>
              {create.isPending ? 'Génération...' : 'Générer le lien'}
            </button>
          </div>
        </>
      ) : (
        <div className="qn-settings-block">
          <h3>Lien d'invitation</h3>
          <div className="qn-settings-row">
            <input type="text" readOnly aria-label="Lien d'invitation" value={link} className="qn-settings-grow" data-sensitive="true" />
            <button type="button" className="qn-settings-button" onClick={() => void copy(link).then((ok) => ok || toast.error('Copie impossible'))}>
              {copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />} {copied ? 'Copié' : 'Copier'}
            </button>
            {share && (
              <button
                type="button"
                className="qn-settings-button"
                aria-label="Partager"
                onClick={() => void navigator.share({ title: `Rejoins ${serverName} sur Quillnest`, url: link }).catch(() => {})}
              >
                <Share2 size={14} aria-hidden="true" />
              </button>
            )}
            <button
              type="button"
              className="qn-settings-button"
              onClick={() => {
                setLink(null);
                create.mutate();
              }}
            >
              Régénérer
            </button>
          </div>
          <small>{inviteSummary(hours, uses)}</small>
          <QrCode text={link} />
        </div>
      )}
      <button type="button" className="qn-dialog-back" aria-expanded={showList} onClick={() => setShowList((s) => !s)}>
        {showList ? 'Masquer les invitations existantes' : 'Voir les invitations existantes'}
      </button>
      {showList &&
        (invites.isError ? (
          <p role="alert">{errorText(invites.error, 'Erreur de chargement')}</p>
        ) : invites.data && invites.data.length === 0 ? (
          <p>Aucune invitation active.</p>
        ) : (
          <ul className="qn-settings-list" aria-label="Invitations existantes">
            {invites.data?.map((i) => (
              <li key={i.code}>
                <code className="qn-settings-grow" data-sensitive="true">{i.code}</code>
                <small>{usesLabel(i.uses, i.max_uses)}</small>
                <small>{`Exp: ${inviteRemaining(i.expires_at)}`}</small>
                <button type="button" aria-label={`Copier ${i.code}`} onClick={() => void navigator.clipboard?.writeText(inviteLink(i.code))}>
                  <Copy size={14} aria-hidden="true" />
                </button>
                <button type="button" aria-label={`Révoquer ${i.code}`} onClick={() => revoke.mutate(i.code)}>
                  <Trash2 size={14} aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
        ))}
    </Dialog>
  );
}
