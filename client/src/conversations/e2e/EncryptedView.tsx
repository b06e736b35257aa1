import { useEffect, useRef, type ReactNode } from 'react';
import { Lock } from 'lucide-react';
import { shortTime, useUserSettings, withDefaults } from '../../messaging';
import { MarkdownContent } from '../../messaging/views';
import { MediaAvatar as Avatar } from '../../core/session/MediaAvatar';
import { EncryptedComposer } from './EncryptedComposer';
import { changedKeyText, type DecryptedMessage } from './e2eModel';
import type { EncryptedViewState } from './useEncryptedView';
import './EncryptedView.css';

function Row({ m, settings }: { m: DecryptedMessage; settings: ReturnType<typeof withDefaults> }) {
  const at = new Date(m.created_at);
  return (
    <li className="qn-e2e-row">
      <Avatar name={m.sender_username} src={m.sender_avatar} size={32} />
      <div className="qn-e2e-row-body">
        <div className="qn-e2e-row-head">
          <strong>{m.sender_username}</strong>
          {!Number.isNaN(at.getTime()) && <time dateTime={m.created_at}>{shortTime(at, settings)}</time>}
          <Lock size={11} aria-label="chiffré" role="img" />
        </div>
        <div className="qn-e2e-row-text">
          <MarkdownContent content={m.content} />
        </div>
      </div>
    </li>
  );
}

/** The conversation's encrypted stream: its messages (then `children`) and its composer, or the changed-key warning. */
export function EncryptedView({
  view,
  partnerName,
  onShowSafetyNumber,
  children,
}: {
  view: EncryptedViewState;
  partnerName: string;
  onShowSafetyNumber: () => void;
  children?: ReactNode;
}) {
  const settings = withDefaults(useUserSettings().data);
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [view.messages]);

  if (view.changedKey) {
    return (
      <div className={`qn-e2e-warning${view.wasVerified ? ' qn-e2e-warning-verified' : ''}`} role="alert">
        {changedKeyText(partnerName, view.wasVerified).map((line) => (
          <p key={line}>{line}</p>
        ))}
        <div>
          <button type="button" onClick={onShowSafetyNumber}>
            Voir le numéro de sécurité
          </button>
          <button type="button" onClick={() => void view.acceptKey()}>
            Accepter la nouvelle clé
          </button>
          <button type="button" onClick={view.deactivate}>
            Désactiver le chiffrement
          </button>
        </div>
      </div>
    );
  }
  return (
    <>
      <div className="qn-e2e-list" role="log" aria-label="Messages chiffrés">
        {view.messages.length === 0 ? (
          <div className="qn-e2e-empty">
            <Lock size={48} aria-hidden="true" />
            <p className="qn-e2e-empty-title">Conversation chiffrée de bout en bout</p>
            <p>Les messages sont chiffrés avec ECDH P-256 + AES-GCM 256-bit.</p>
            <p>Le serveur ne peut pas lire leur contenu.</p>
          </div>
        ) : (
          <ul>
            {view.messages.map((m) => (
              <Row key={m.id} m={m} settings={settings} />
            ))}
          </ul>
        )}
        <div ref={end} />
      </div>
      {children}
      <EncryptedComposer partnerName={partnerName} sending={view.sending} onSend={view.send} />
    </>
  );
}
