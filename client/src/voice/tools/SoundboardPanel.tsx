import { useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { Music } from 'lucide-react';
import client from '../../core/session/client';
import { useGatewayStore } from '../../core/gateway/gateway';
import { VOLUME_KEY, durationText, nameFromFile, playSound, soundboardKey, soundFileError, storedVolume, type Sound } from './soundboardModel';

export const fetchSounds = async (serverId: string) => (await client.get<Sound[]>(`/servers/${serverId}/soundboard`)).data;
const errorText = (err: unknown, fallback: string) => (err as { response?: { data?: { error?: string } } })?.response?.data?.error ?? fallback;

function NewSound({ serverId, onClose }: { serverId: string; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [emoji, setEmoji] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const upload = useMutation({
    mutationFn: async () => {
      const form = new FormData();
      form.append('name', name.trim());
      if (emoji.trim()) form.append('emoji', emoji.trim());
      form.append('file', file!);
      await client.post(`/servers/${serverId}/soundboard`, form);
    },
    onSuccess: () => {
      toast.success('Son ajouté !');
      void queryClient.invalidateQueries({ queryKey: soundboardKey(serverId) });
      onClose();
    },
    onError: (err) => toast.error(errorText(err, "Erreur lors de l'upload")),
  });
  const choose = (f: File | undefined) => {
    if (!f) return;
    const err = soundFileError(f);
    if (err) {
      toast.error(err);
      return;
    }
    setFile(f);
    if (!name.trim()) setName(nameFromFile(f.name));
  };
  return (
    <form
      className="qn-sound-form"
      aria-label="Nouveau son"
      onSubmit={(e) => {
        e.preventDefault();
        if (file && name.trim()) upload.mutate();
      }}
    >
      <h3>Nouveau son</h3>
      <input aria-label="Nom du son" placeholder="Nom du son" maxLength={32} value={name} onChange={(e) => setName(e.target.value)} />
      <input aria-label="Emoji (optionnel)" placeholder="Emoji (optionnel)" maxLength={2} value={emoji} onChange={(e) => setEmoji(e.target.value)} />
      <input ref={input} type="file" hidden accept=".mp3,.wav,.ogg,audio/mpeg,audio/wav,audio/ogg" onChange={(e) => choose(e.target.files?.[0])} data-testid="sound-file" />
      <button type="button" onClick={() => input.current?.click()}>
        {file ? file.name : 'Choisir un fichier (mp3 / wav / ogg, max 512 KB)'}
      </button>
      <div>
        <button type="button" onClick={onClose}>
          Annuler
        </button>
        <button type="submit" disabled={!file || !name.trim() || upload.isPending}>
          {upload.isPending ? 'Upload...' : 'Ajouter'}
        </button>
      </div>
    </form>
  );
}

export function SoundboardPanel({ serverId, channelId, onClose }: { serverId: string; channelId: string; onClose: () => void }) {
  const queryClient = useQueryClient();
  const sounds = useQuery({ queryKey: soundboardKey(serverId), queryFn: () => fetchSounds(serverId), staleTime: 60_000 });
  const [volume, setVolume] = useState(storedVolume);
  const [playing, setPlaying] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const remove = useMutation({
    mutationFn: (id: string) => client.delete(`/servers/${serverId}/soundboard/${id}`),
    onSuccess: () => {
      toast.success('Son supprimé');
      void queryClient.invalidateQueries({ queryKey: soundboardKey(serverId) });
    },
    onError: () => toast.error('Erreur suppression'),
  });
  const play = (s: Sound) => {
    const audio = playSound(s.url, volume);
    if (audio) {
      setPlaying(s.id);
      audio.addEventListener('ended', () => setPlaying((p) => (p === s.id ? null : p)));
    }
    useGatewayStore.getState().send({ type: 'SOUNDBOARD_PLAY', sound_id: s.id, channel_id: channelId });
  };
  return (
    <aside className="qn-soundboard" aria-label="Soundboard">
      <header>
        <h2>Soundboard</h2>
        <button type="button" aria-label="Fermer le soundboard" onClick={onClose}>
          ×
        </button>
      </header>
      <label>
        Volume du soundboard
        <input
          type="range"
          min={0}
          max={100}
          value={volume}
          onChange={(e) => {
            const v = Number(e.target.value);
            setVolume(v);
            localStorage.setItem(VOLUME_KEY, String(v));
          }}
        />
        <span>{volume}%</span>
      </label>
      {sounds.isLoading ? (
        <p>Chargement...</p>
      ) : sounds.isError ? (
        <p>Erreur de chargement</p>
      ) : (sounds.data ?? []).length === 0 ? (
        <p>Aucun son. Ajoutez-en !</p>
      ) : (
        <ul className="qn-sound-list">
          {(sounds.data ?? []).map((s) => (
            <li key={s.id} className={playing === s.id ? 'qn-sound-playing' : undefined}>
              <button type="button" className="qn-sound-tile" onClick={() => play(s)}>
                <span aria-hidden="true">{s.emoji || <Music size={16} />}</span>
                <span>{s.name}</span>
                {durationText(s.duration) && <span>{durationText(s.duration)}</span>}
              </button>
              <button type="button" className="qn-sound-delete" aria-label={`Supprimer ${s.name}`} onClick={() => remove.mutate(s.id)}>
                Supprimer
              </button>
            </li>
          ))}
        </ul>
      )}
      {adding ? (
        <NewSound serverId={serverId} onClose={() => setAdding(false)} />
      ) : (
        <button type="button" onClick={() => setAdding(true)}>
          + Ajouter un son
        </button>
      )}
    </aside>
  );
}
