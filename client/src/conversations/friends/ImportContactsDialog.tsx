import { useRef, useState } from 'react';
import { useMutation } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { errorText } from '../../core/session/client';
import { Dialog } from '../../shared/Dialog';
import { isContactsFile, parseContacts, readContactsFile, type Contact } from './contactsCsv';
import { friendCalls, type BulkResult } from './friendsApi';

function Summary({ contacts }: { contacts: Contact[] }) {
  const usernames = contacts.filter((c) => c.username).length;
  const emailsOnly = contacts.filter((c) => c.email && !c.username).length;
  return (
    <div className="qn-import-summary">
      <p>
        {`${contacts.length} contact(s) détecté(s)`}
        {usernames > 0 && ` · ${usernames} usernames`}
        {emailsOnly > 0 && ` · ${emailsOnly} emails (non envoyés)`}
      </p>
      <ul className="qn-import-list" aria-label="Contacts détectés">
        {contacts.map((c, i) => (
          <li key={i}>
            <span className={c.username ? 'qn-import-tag qn-import-user' : 'qn-import-tag qn-import-email'}>{c.username ? 'username' : 'email'}</span>{' '}
            {c.username ?? c.email}
          </li>
        ))}
      </ul>
    </div>
  );
}

function ResultPanel({ result }: { result: BulkResult }) {
  const missing = result.not_found ?? [];
  return (
    <div className="qn-import-result" role="status">
      <p>{`${result.sent} invitation(s) envoyée(s)`}</p>
      {result.already_friends > 0 && <p>{`${result.already_friends} déjà ami(s)`}</p>}
      {missing.length > 0 && (
        <p>
          {`${missing.length} non trouvé(s) : ${missing.slice(0, 5).join(', ')}`}
          {missing.length > 5 && ` + ${missing.length - 5} autres`}
        </p>
      )}
    </div>
  );
}

export function ImportContactsDialog({ onClose }: { onClose: () => void }) {
  const [contacts, setContacts] = useState<Contact[] | null>(null);
  const [dragging, setDragging] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const send = useMutation({
    mutationFn: (list: Contact[]) =>
      friendCalls.inviteBulk(
        list.flatMap((c) => (c.email ? [c.email] : [])),
        list.flatMap((c) => (c.username ? [c.username] : [])),
      ),
    onSuccess: (r) => void toast.success(`${r.sent} invitation(s) envoyée(s)`),
    onError: (err) => void toast.error(errorText(err, 'Erreur')),
  });

  const load = async (file: File | undefined) => {
    if (!file) return;
    if (!isContactsFile(file)) {
      toast.error('Choisis un fichier .csv ou .txt');
      return;
    }
    let found: Contact[];
    try {
      found = parseContacts(await readContactsFile(file));
    } catch {
      toast.error('Lecture du fichier impossible');
      return;
    }
    if (found.length === 0) {
      toast.error('Aucun contact trouvé dans le fichier');
      return;
    }
    send.reset();
    setContacts(found);
  };

  const withName = contacts?.filter((c) => c.username).length ?? 0;
  return (
    <Dialog title="Importer des contacts" onClose={onClose}>
      <h2>Importer des contacts</h2>
      <div
        className={dragging ? 'qn-import-drop qn-import-dragging' : 'qn-import-drop'}
        role="button"
        tabIndex={0}
        onClick={() => input.current?.click()}
        onKeyDown={(e) => (e.key === 'Enter' || e.key === ' ') && input.current?.click()}
        onDragOver={(e) => {
          e.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={(e) => {
          e.preventDefault();
          setDragging(false);
          void load(e.dataTransfer.files[0]);
        }}
      >
        <p>Glisser un fichier CSV ici</p>
        <p>ou cliquer pour parcourir (.csv, .txt)</p>
        <input
          ref={input}
          type="file"
          hidden
          data-testid="contacts-file"
          accept=".csv,.txt,text/csv,text/plain"
          onChange={(e) => {
            void load(e.target.files?.[0]);
            e.target.value = '';
          }}
        />
      </div>
      {contacts ? (
        <Summary contacts={contacts} />
      ) : (
        <div className="qn-import-help">
          <p>Format attendu :</p>
          <p>
            CSV avec colonnes <code>email</code> ou <code>username</code> (ou les deux). Une valeur par ligne.
          </p>
          <p>Maximum 50 contacts par import.</p>
        </div>
      )}
      {send.data && <ResultPanel result={send.data} />}
      <div className="qn-dialog-actions">
        <button type="button" onClick={onClose}>
          {send.data ? 'Fermer' : 'Annuler'}
        </button>
        {contacts && !send.data && (
          <button type="button" disabled={withName === 0 || send.isPending} onClick={() => send.mutate(contacts)}>
            {send.isPending ? 'Envoi...' : `Envoyer ${withName} invitation(s)`}
          </button>
        )}
      </div>
    </Dialog>
  );
}
