import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useQuery } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { registerHandlers } from '../../core/gateway/dispatch';
import { recordField, textField as str } from '../../core/gateway/fields';
import { useGatewayStore } from '../../core/gateway/gateway';
import { useAuthStore } from '../../core/session/authStore';
import { decryptText, encryptText } from './e2eCrypto';
import { e2eCalls, e2eKeys, type EncryptedMessage } from './e2eApi';
import { appendOnce, readEntry, sentEntry, withHistory, type DecryptedMessage } from './e2eModel';
import { createE2eSession } from './e2eSession';
import { indexedDbKeyStore, type KeyStore } from './keyStore';

interface Partner {
  dmId: string;
  /** null until the conversation is loaded */
  partnerId: string | null;
  partnerName: string;
  /** the installation's key store unless a test gives another */
  store?: KeyStore;
}

/** The conversation page's encrypted view: off at every opening, its keys and its decrypted stream. */
export function useEncryptedView({ dmId, partnerId, partnerName, store = indexedDbKeyStore }: Partner) {
  const meId = useAuthStore((s) => s.user?.id ?? '');
  const session = useMemo(() => createE2eSession(meId, store, e2eCalls), [meId, store]);
  const [on, setOn] = useState(false);
  const [key, setKey] = useState<CryptoKey | null>(null);
  /** the partner's new key, waiting for the user's word */
  const [changedKey, setChangedKey] = useState<string | null>(null);
  /** whether the key it replaces had been verified */
  const [wasVerified, setWasVerified] = useState(false);
  /** both public keys (JWK text) behind the safety number: mine and the partner's in use, or their new one */
  const [keys, setKeys] = useState<{ mine: string; theirs: string } | null>(null);
  /** whether the user verified the partner key in use */
  const [verified, setVerifiedState] = useState(false);
  const [messages, setMessages] = useState<DecryptedMessage[]>([]);
  const [sending, setSending] = useState(false);
  const busy = useRef({ activating: false, sending: false });
  /** bumped when the view is turned off, so an activation still running then changes nothing */
  const turn = useRef(0);

  const history = useQuery({ queryKey: e2eKeys.messages(dmId), queryFn: () => e2eCalls.history(dmId), enabled: on, staleTime: 0 });
  const { refetch } = history;
  // Messages sent while the gateway was down come back with the history at the next connection.
  useEffect(() => (on ? useGatewayStore.getState().onOpen(() => void refetch()) : undefined), [on, refetch]);

  const activate = useCallback(async () => {
    if (!partnerId) {
      toast.error('Conversation non chargée, réessayez');
      return;
    }
    if (busy.current.activating) return;
    busy.current.activating = true;
    const mine = turn.current;
    try {
      await session.ensureKeyPair();
      const found = await session.partnerKey(partnerId);
      const myKey = found.status === 'none' ? null : await session.myPublicKey();
      const checked = found.status === 'ok' && (await session.isVerified(partnerId, found.pubKey));
      if (turn.current !== mine) return;
      if (found.status === 'none') {
        toast.error(`${partnerName} n'a pas encore activé le chiffrement E2E`);
        return;
      }
      if (!myKey) throw new Error('no key pair');
      setOn(true);
      if (found.status === 'changed') {
        setKey(null);
        setChangedKey(found.served);
        setWasVerified(found.wasVerified);
        setKeys({ mine: myKey, theirs: found.served });
        setVerifiedState(false);
        return;
      }
      setKey(found.key);
      setKeys({ mine: myKey, theirs: found.pubKey });
      setVerifiedState(checked);
      toast.success('Chiffrement E2E activé 🔒', { icon: '🔐' });
    } catch {
      toast.error("Impossible d'activer le chiffrement E2E");
    } finally {
      busy.current.activating = false;
    }
  }, [partnerId, partnerName, session]);

  const deactivate = useCallback(() => {
    turn.current++;
    setOn(false);
    setKey(null);
    setChangedKey(null);
    setKeys(null);
    setVerifiedState(false);
    setMessages([]);
  }, []);

  /** true once the new key is in use */
  const acceptKey = useCallback(async (): Promise<boolean> => {
    if (!partnerId || !changedKey) return false;
    try {
      const found = await session.acceptKey(partnerId, changedKey);
      if (found.status !== 'ok') throw new Error('no key');
      const checked = await session.isVerified(partnerId, found.pubKey);
      setChangedKey(null);
      setKey(found.key);
      setVerifiedState(checked);
      return true;
    } catch {
      toast.error("Impossible d'activer le chiffrement E2E");
      return false;
    }
  }, [partnerId, changedKey, session]);

  // Verifying a new key that waits for the user's word is accepting it.
  const setVerified = useCallback(
    async (value: boolean) => {
      if (!partnerId || !keys) return;
      const mine = turn.current;
      if (value && changedKey && !(await acceptKey())) return;
      try {
        await session.setVerified(partnerId, keys.theirs, value);
        if (turn.current === mine) setVerifiedState(value);
      } catch {
        toast.error("Impossible d'enregistrer la vérification");
      }
    },
    [partnerId, keys, changedKey, acceptKey, session],
  );

  // History: read every entry at once, keep the service's order; a late result is dropped.
  useEffect(() => {
    const list = history.data;
    if (!on || !key || !list) return;
    let current = true;
    void Promise.all(list.map(async (m) => readEntry(m, await decryptText(m.ciphertext, key), partnerName))).then((read) => {
      if (current) setMessages((cur) => withHistory(cur, read));
    });
    return () => {
      current = false;
    };
  }, [on, key, history.data, partnerName]);

  // Live: only the partner's messages; an echo of mine or anyone else's is none of this view's business.
  useEffect(() => {
    if (!on || !key || !partnerId) return;
    let current = true;
    const off = registerHandlers({
      DM_E2E_MESSAGE: (m) => {
        const message = recordField(m.message) as EncryptedMessage | undefined;
        if (str(m.dm_id) !== dmId || !message || str(message.sender_id) !== partnerId) return;
        void decryptText(message.ciphertext, key).then((text) => {
          if (!current) return;
          if (text === null) toast.error('Message E2E impossible à déchiffrer');
          else setMessages((cur) => appendOnce(cur, readEntry(message, text, partnerName)));
        });
      },
    });
    return () => {
      current = false;
      off();
    };
  }, [on, key, dmId, partnerId, partnerName]);

  /** true when sent (the field may be cleared) */
  const send = useCallback(
    async (text: string): Promise<boolean> => {
      if (!text.trim() || !partnerId || busy.current.sending) return false;
      busy.current.sending = true;
      setSending(true);
      try {
        if (!key) throw new Error('no key');
        const answer = await e2eCalls.send(dmId, await encryptText(text, key));
        setMessages((cur) => appendOnce(cur, sentEntry(answer, text, useAuthStore.getState().user, new Date())));
        return true;
      } catch {
        toast.error('Envoi E2E impossible');
        return false;
      } finally {
        busy.current.sending = false;
        setSending(false);
      }
    },
    [dmId, partnerId, key],
  );

  return { on, messages, sending, changedKey, wasVerified, keys, verified, activate, deactivate, acceptKey, setVerified, send };
}

export type EncryptedViewState = ReturnType<typeof useEncryptedView>;
