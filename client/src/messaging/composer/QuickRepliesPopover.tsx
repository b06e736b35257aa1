import { useState } from 'react';
import { QUICK_REPLIES_KEY, loadQuickReplies, quickReplyCaption, type QuickReply } from './quickReplies';

export function QuickRepliesPopover({ onInsert }: { onInsert: (content: string) => void }) {
  const [replies, setReplies] = useState<QuickReply[]>(() => loadQuickReplies());
  const [editing, setEditing] = useState(false);

  const update = (i: number, patch: Partial<QuickReply>) => setReplies((list) => list.map((r, j) => (j === i ? { ...r, ...patch } : r)));

  return (
    <div className="qn-composer-popover" role="dialog" aria-label="Réponses rapides">
      <div className="qn-composer-popover-title">Réponses rapides</div>
      {editing ? (
        <>
          {replies.map((r, i) => (
            <div key={r.id} className="qn-quick-edit">
              <input aria-label="Label" placeholder="Label" value={r.label} onChange={(e) => update(i, { label: e.target.value })} />
              <input aria-label="Contenu" placeholder="Contenu" value={r.content} onChange={(e) => update(i, { content: e.target.value })} />
              <button type="button" aria-label={`Supprimer ${quickReplyCaption(r)}`} onClick={() => setReplies((list) => list.filter((_, j) => j !== i))}>
                ✕
              </button>
            </div>
          ))}
          <button type="button" onClick={() => setReplies((list) => [...list, { id: Date.now(), label: '', content: '' }])}>
            Ajouter
          </button>
          <button
            type="button"
            onClick={() => {
              localStorage.setItem(QUICK_REPLIES_KEY, JSON.stringify(replies));
              setEditing(false);
            }}
          >
            Sauvegarder
          </button>
        </>
      ) : (
        <>
          {replies.map((r) => (
            <button key={r.id} type="button" className="qn-quick-reply" onClick={() => onInsert(r.content)}>
              {quickReplyCaption(r)}
            </button>
          ))}
          <button type="button" onClick={() => setEditing(true)}>
            Modifier
          </button>
        </>
      )}
    </div>
  );
}
